#include <gtest/gtest.h>

#include "ole/ole_text_compare.h"

namespace {

struct compare_case {
    const char16_t* left;
    const char16_t* right;
    bool equal;
};

TEST(equal_ignore_case, equates_only_case_forms_of_one_letter) {
    const compare_case cases[] = {
        {u"CustomerID", u"customerid", true},
        {u"CUSTOMERID", u"CustomerId", true},
        {u"", u"", true},
        {u"\u00c4rger", u"\u00e4RGER", true},
        {u"\u03a3\u03c3\u03c2", u"\u03c3\u03a3\u03a3", true},  // sigma in all its forms
        {u"\U00010400", u"\U00010428", true},                  // a letter outside the BMP
        {u"\u0130", u"\u0130", true},
        {u"a", u"\u00e1", false},
        {u"Stra\u00dfe", u"STRASSE", false},
        {u"ss", u"\u00df", false},
        {u"abc", u"abcd", false},
        {u"abcd", u"abc", false},
        {u"a-b", u"a_b", false},
        {u"a b", u"ab", false},
        {u"\ufb01", u"fi", false},  // a ligature is not its letters
    };
    for (const compare_case& c : cases) {
        EXPECT_EQ(ole_equal_ignore_case(c.left, c.right), c.equal)
            << std::u16string(c.left).size() << " vs " << std::u16string(c.right).size();
        EXPECT_EQ(ole_equal_ignore_case(c.right, c.left), c.equal);
        // The folded form keys a set of names: equal exactly when the names are.
        EXPECT_EQ(ole_fold_case(c.left) == ole_fold_case(c.right), c.equal);
    }
}

TEST(ordinal_order, compares_16_bit_code_units) {
    EXPECT_LT(ole_compare_ordinal(u"B", u"a"), 0);
    EXPECT_LT(ole_compare_ordinal(u"Z", u"\u00e9"), 0);
    // a surrogate (D800-DFFF) sorts below U+E000-FFFF in code units
    EXPECT_LT(ole_compare_ordinal(u"\U00010000", u"\uffff"), 0);
    EXPECT_EQ(ole_compare_ordinal(u"same", u"same"), 0);
    EXPECT_FALSE(ole_equal_exact(u"A", u"a"));
}

}  // namespace
