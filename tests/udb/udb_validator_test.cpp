#include <gtest/gtest.h>

#include "support_letters.h"
#include "support_trace_capture.h"
#include "tk/tk_exception.h"
#include "udb/udb_validator.h"

namespace {

TEST(validator_acceptance, checks_length_restriction_and_characters_in_order) {
    trace_capture trace;
    udb_validator validator(30);
    validator.add_restricted_name(u"SELECT");
    validator.add_illegal_char(u' ');
    validator.add_illegal_char(u'-');
    EXPECT_TRUE(validator.is_acceptable(support_letters(30)));
    EXPECT_FALSE(validator.is_acceptable(support_letters(31)));
    EXPECT_TRUE(trace.has_line("The name is too long"));
    EXPECT_FALSE(validator.is_acceptable(u"select"));
    EXPECT_TRUE(trace.has_line("The name is restricted"));
    EXPECT_FALSE(validator.is_acceptable(u"a-b"));
    EXPECT_TRUE(trace.has_line("The name contains illegal: -"));
    EXPECT_TRUE(validator.is_acceptable(u"a_b"));

    const udb_validator unlimited(0);
    EXPECT_TRUE(unlimited.is_acceptable(support_letters(5000)));
}

struct safe_name_case {
    const char* label;
    std::u16string name;
    std::u16string expected;
};

TEST(validator_safe_names, cut_replace_and_count) {
    udb_validator validator(30);
    validator.add_restricted_name(u"SELECT");
    validator.add_illegal_char(u' ');
    validator.add_illegal_char(u'-');
    validator.add_used_name(support_letters(25));
    validator.add_used_name(support_letters(26));
    validator.add_used_name(u"T");
    validator.add_used_name(u"t00000");
    validator.add_used_name(u"T00001");
    validator.add_used_name(u"Order_Details_2");

    const safe_name_case cases[] = {
        {"a good name is kept", u"Customers", u"Customers"},
        {"a long name is cut to one under the limit", support_letters(40), support_letters(29)},
        {"a restricted name gets the counter", u"select", u"select00000"},
        {"a used name at the limit minus 5 keeps its length", support_letters(25),
         support_letters(25) + u"00000"},
        {"one longer is cut to the limit minus 6", support_letters(26),
         support_letters(24) + u"00000"},
        {"illegal characters become underscores", u"Order Details-3", u"Order_Details_3"},
        {"then the result is checked as usual", u"Order Details-2", u"Order_Details_200000"},
        {"the counter skips used names", u"T", u"T00002"},
    };
    for (const safe_name_case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::u16string safe = validator.get_safe_name(c.name);
        EXPECT_EQ(safe, c.expected);
        EXPECT_TRUE(validator.is_acceptable(safe));
        EXPECT_FALSE(validator.is_duplicated(safe));
    }
    // The base never takes a name itself.
    EXPECT_EQ(validator.used_names().size(), 6u);
}

TEST(validator_safe_names, without_a_limit_only_count) {
    udb_validator validator(0);
    validator.add_used_name(support_letters(200));
    EXPECT_EQ(validator.get_safe_name(support_letters(200)), support_letters(200) + u"00000");
}

// A destination's rules reach the counter through the virtual slots.
class even_counter_validator : public udb_validator {
  public:
    using udb_validator::udb_validator;
    bool is_acceptable(std::u16string_view name) const override {
        return udb_validator::is_acceptable(name) && (name.back() - u'0') % 2 == 0;
    }
};

TEST(validator_safe_names, use_the_deriving_validators_rules) {
    const even_counter_validator validator(10);
    EXPECT_EQ(validator.get_safe_name(u"N1"), u"N100000");
    EXPECT_EQ(validator.get_safe_name(u"N3"), u"N300000");
}

class refuse_all_validator : public udb_validator {
  public:
    using udb_validator::udb_validator;
    bool is_duplicated(std::u16string_view) const override { return true; }
};

TEST(validator_safe_names, end_in_an_internal_error_when_every_counter_is_taken) {
    const refuse_all_validator validator(10);
    try {
        (void)validator.get_safe_name(u"X");
        ADD_FAILURE() << "no exception";
    } catch (const tk_mail_assertion& e) {
        EXPECT_EQ(e.message(),
                  "Internal error: \ncode=" + tk_mail_assertion::location_code("udb_vali", 54));
    }
}

TEST(validator_duplicates, compare_ignoring_case) {
    trace_capture trace;
    udb_validator validator(0);
    validator.add_used_name(u"Orders");
    EXPECT_TRUE(validator.is_duplicated(u"ORDERS"));
    EXPECT_FALSE(validator.is_duplicated(u"Order"));
    EXPECT_TRUE(trace.has_line("Processing Orders"));
    validator.add_mapped_pair(u"Order Details", u"Order_Details");
    EXPECT_EQ(validator.mapped_pairs().get_mapped_name(u"order details", false), u"Order_Details");
    EXPECT_TRUE(trace.has_line("udb_validator::add_mapped_pair(Order Details,Order_Details)"));
}

}  // namespace
