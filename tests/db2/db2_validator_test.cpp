#include <gtest/gtest.h>

#include "db2/names/db2_fn_validator.h"
#include "db2/names/db2_tn_validator.h"
#include "db2/names/db2_validator.h"
#include "support_letters.h"
#include "support_trace_capture.h"
#include "tk/text/tk_utf.h"

namespace {

TEST(db2_validator_acceptance, follows_the_rules_of_an_ordinary_name) {
    db2_validator validator;
    validator.add_restricted_name(u"ORDERS");
    const std::pair<std::u16string, bool> cases[] = {
        {u"Customers", true},
        {support_letters(30), true},
        {support_letters(31), false},
        {u"", false},
        {u"1st", false},
        {u"_name", false},
        {u"Unit Price", false},
        {u"e-mail", false},
        {u"A_$#9", true},
        {u"Désignation", true},
        {u"Straße", true},
        {u"Größe-€", false},
        {u"Ελληνικά", true},
        {u"orders", false},
    };
    for (const auto& [name, acceptable] : cases) {
        EXPECT_EQ(validator.is_acceptable(name), acceptable) << tk_utf16_to_utf8(name);
    }
}

TEST(db2_validator_acceptance, traces_the_first_invalid_character) {
    const trace_capture trace(2);
    const db2_validator validator;
    EXPECT_FALSE(validator.is_acceptable(u"Unit Price-2"));
    EXPECT_TRUE(trace.has_line("Name contains invalid symbol: ' '"));
}

TEST(db2_validator_safe_names, make_a_name_that_is_acceptable_and_unused) {
    db2_validator validator;
    validator.add_used_name(u"Unit_Price");
    validator.add_used_name(support_letters(29));
    validator.add_restricted_name(u"Customers");
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Order Details", u"Order_Details"},
        {u"1st quarter", u"A1st_quarter"},
        {u"Unit Price", u"Unit_Price00000"},
        {support_letters(40), support_letters(24) + u"00000"},
        {support_letters(31) + u"x", support_letters(24) + u"00000"},
        {u"Größe-€", u"Größe__"},
        {u"customers", u"customers00000"},
        {u"", u"A"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(tk_utf16_to_utf8(validator.get_safe_name(name)), tk_utf16_to_utf8(expected))
            << tk_utf16_to_utf8(name);
    }
}

TEST(db2_validator_safe_names, a_long_unused_name_keeps_its_first_29_characters) {
    const db2_validator validator;
    EXPECT_EQ(validator.get_safe_name(support_letters(40)), support_letters(29));
}

TEST(db2_validator_kinds, start_with_their_used_names) {
    const db2_tn_validator tables({u"Orders", u"Order Details"}, {u"CUSTOMERS"});
    EXPECT_TRUE(tables.is_duplicated(u"orders"));
    EXPECT_TRUE(tables.is_duplicated(u"Customers"));
    EXPECT_EQ(tables.get_safe_name(u"Order Details"), u"Order_Details");

    udb_schema source;
    source.add(t_ftd(10, u"Name", VT_BSTR, false, false));
    source.add(t_ftd(10, u"Name_1", VT_BSTR, false, false));
    const db2_fn_validator columns(source);
    EXPECT_TRUE(columns.is_duplicated(u"NAME"));
    EXPECT_FALSE(columns.is_duplicated(u"Other"));
}

}  // namespace
