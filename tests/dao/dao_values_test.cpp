// Rules of the Access side that hold without a database: the DAO type mapping, the
// cleaning and parsing of default values, and the text forms of time-only values.
#include <gtest/gtest.h>

#include <cstring>

#include "dao/dao_default_value.h"
#include "dao/dao_field.h"
#include "dao/dao_relationships.h"
#include "dao/dao_types.h"
#include "ole/ole_types.h"

namespace {

TEST(dao_types, decimal_and_large_number_keep_exact_value_types) {
    struct mapping {
        std::int16_t dao_type;
        VARTYPE vartype;
    };
    const mapping cases[] = {
        {1, VT_BOOL},  {2, VT_UI1},   {3, VT_I2},    {4, VT_I4},     {5, VT_CY},
        {6, VT_R4},    {7, VT_R8},    {8, VT_DATE},  {9, VT_BLOB},   {10, VT_BSTR},
        {11, VT_BLOB}, {12, VT_BSTR}, {13, VT_BLOB}, {14, VT_BLOB},  {15, VT_BLOB},
        {16, VT_I8},   {17, VT_BLOB}, {18, VT_BLOB}, {19, VT_R8},    {20, VT_DECIMAL},
        {21, VT_R8},   {22, VT_DATE}, {0, VT_BLOB},  {101, VT_BLOB},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dao_vartype_of(c.dao_type), c.vartype) << c.dao_type;
    }
    EXPECT_EQ(dao_type_detail(20, 28, 6), 28 * 256 + 6);
    EXPECT_EQ(dao_type_detail(8, 0, 0), 1);
    EXPECT_EQ(dao_type_detail(15, 0, 0), 1);
    EXPECT_EQ(dao_type_detail(22, 0, 0), 0);
    EXPECT_EQ(dao_type_detail(7, 3, 4), 0);
}

struct default_case {
    std::int16_t dao_type;
    const char16_t* stored;
    VARTYPE vartype;
    const char* text;
};

TEST(dao_default_value, cleaning_and_parsing_by_column_type) {
    const default_case cases[] = {
        // Dates lose their # marks; what is not a date literal gives no default.
        {8, u"#2001-02-03#", VT_DATE, "2001-02-03"},
        {8, u"#2001-02-03 10:20:30#", VT_DATE, "2001-02-03 10:20:30"},
        {8, u"Date()", VT_EMPTY, ""},
        {8, u"=#2001-02-03#", VT_DATE, "2001-02-03"},
        {8, u"#", VT_EMPTY, ""},
        {8, u"", VT_EMPTY, ""},
        // Text loses its quotes; an absent default is an empty string.
        {10, u"\"abc\"", VT_BSTR, "abc"},
        {10, u"\"", VT_BSTR, "\""},
        {10, u"abc", VT_BSTR, "abc"},
        {10, u"", VT_BSTR, ""},
        {10, u"=\"abc\"", VT_BSTR, "abc"},
        {12, u"\"memo\"", VT_BSTR, "\"memo\""},
        // Yes/No words and numbers.
        {1, u"Yes", VT_BOOL, "1"},
        {1, u"no", VT_BOOL, "0"},
        {1, u"TRUE", VT_BOOL, "1"},
        {1, u"False", VT_BOOL, "0"},
        {1, u"7", VT_BOOL, "1"},
        {1, u"=Yes", VT_BOOL, "1"},
        // Integers as the parsing rules read them.
        {4, u"5", VT_I4, "5"},
        {4, u"05", VT_I4, "5"},
        {3, u" 7", VT_I2, "7"},
        {4, u"-12", VT_I4, "-12"},
        {2, u"200", VT_UI1, "200"},
        {4, u"1,5", VT_I4, "1"},
        // Expressions: "=" and a plain literal is that literal; anything else is no
        // default rather than 0.
        {4, u"=5", VT_I4, "5"},
        {4, u"= 5", VT_I4, "5"},
        {4, u"=5+1", VT_EMPTY, ""},
        {4, u"DMax(\"ID\",\"T\")", VT_EMPTY, ""},
        {4, u"1e3", VT_EMPTY, ""},
        {3, u"=-2", VT_I2, "-2"},
        {7, u"=1.5", VT_R8, "1.500000000000000e+00"},
        {7, u"Rnd()", VT_EMPTY, ""},
        {16, u"=9007199254740993", VT_I8, "9007199254740993"},
        {16, u"x", VT_EMPTY, ""},
        // Floating point accepts a decimal comma and an exponent.
        {7, u"1.5", VT_R8, "1.500000000000000e+00"},
        {7, u"1,5", VT_R8, "1.500000000000000e+00"},
        {6, u"2.5E2", VT_R4, "2.500000e+02"},
        // Currency and Decimal.
        {5, u"1,5", VT_CY, "1.5"},
        {5, u"=2", VT_CY, "2"},
        {20, u"12.345", VT_DECIMAL, "12.345"},
        {20, u"=12.345", VT_DECIMAL, "12.345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::string(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored)).c_str());
        const ole_variant value = dao_parse_default_value(c.stored, c.dao_type);
        EXPECT_EQ(value.vartype(), c.vartype) << "type " << c.dao_type;
        EXPECT_EQ(value.to_string(), c.text) << "type " << c.dao_type;
    }
}

TEST(dao_field, time_only_values_print_as_the_destination_expects) {
    struct time_case {
        SYSTEMTIME value;
        const char* text;
    };
    const time_case cases[] = {
        {ole_calendar(1899, 12, 30, 10, 20, 30), "0000-00-00 10:20:30"},
        {ole_calendar(1899, 12, 30, 0, 0, 0), "00:00:00"},
        {ole_calendar(2005, 6, 7, 0, 0, 0), "2005-06-07"},
        {ole_calendar(2001, 2, 3, 10, 20, 30), "2001-02-03 10:20:30"},
        {ole_calendar(1899, 12, 29, 6, 0, 0), "1899-12-29 06:00:00"},
    };
    auto name = std::make_shared<const std::u16string>(u"When");
    dao_field field(name, 8, false, false, 8);
    EXPECT_EQ(field.get_vartype(), VT_DATE);
    for (const auto& c : cases) {
        field.set_value(ole_variant(c.value));
        EXPECT_EQ(field.to_string(), c.text);
        EXPECT_EQ(field.to_wstring(), std::u16string(c.text, c.text + std::strlen(c.text)));
        std::u16string reused = u"previous text";
        field.to_wstring_into(reused);
        EXPECT_EQ(reused, field.to_wstring());
    }
}

TEST(dao_field, text_holding_the_fake_date_and_null_values_are_left_alone) {
    auto name = std::make_shared<const std::u16string>(u"Note");
    dao_field text(name, 20, false, false, 10);
    text.set_value(ole_variant(std::u16string(u"1899-12-30")));
    EXPECT_EQ(text.to_string(), "1899-12-30");
    EXPECT_EQ(text.get_vartype(), VT_BSTR);

    dao_field date(name, 8, false, false, 8);
    date.set_value(ole_variant::null_value());
    EXPECT_EQ(date.vartype(), VT_NULL);
    EXPECT_EQ(date.get_vartype(), VT_DATE);
    EXPECT_EQ(date.to_string(), "");
}

TEST(dao_relationships, rows_group_by_name_without_regard_to_case_in_name_order) {
    const std::vector<dao_relationship_row> rows{
        {u"Zeta", u"A", u"Child", u"Parent", u"PA"}, {u"Rel1", u"K1", u"Lines", u"Head", u"H1"},
        {u"rel1", u"K2", u"Lines", u"Head", u"H2"},  {u"Three", u"C1", u"T", u"R", u"R1"},
        {u"Rel1", u"K3", u"Lines", u"Head", u"H3"},  {u"Three", u"C2", u"T", u"R", u"R2"},
        {u"REL1", u"K4", u"Lines", u"Head", u"H4"},  {u"Three", u"C3", u"T", u"R", u"R3"},
        {u"Other", u"K", u"Lines", u"Head", u"H"},
    };
    udb_relationships keys;
    dao_add_relationships(rows, keys);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].name, u"FK_Head_Lines");
    EXPECT_EQ(keys[1].name, u"FK_Head_Lines_");
    EXPECT_EQ(keys[1].fields, (udb_name_list{u"K1", u"K2", u"K3", u"K4"}));
    EXPECT_EQ(keys[1].ref_fields, (udb_name_list{u"H1", u"H2", u"H3", u"H4"}));
    EXPECT_EQ(keys[2].table, u"T");
    EXPECT_EQ(keys[2].ref_table, u"R");
    EXPECT_EQ(keys[2].fields, (udb_name_list{u"C1", u"C2", u"C3"}));
    EXPECT_EQ(keys[3].name, u"FK_Parent_Child");

    udb_relationships none;
    dao_add_relationships({}, none);
    EXPECT_TRUE(none.empty());
}

}  // namespace
