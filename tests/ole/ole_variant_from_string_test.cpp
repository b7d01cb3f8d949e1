#include <gtest/gtest.h>

#include "ole/ole_type_exception.h"
#include "ole/ole_variant.h"
#include "support_test_name.h"
#include "support_trace_capture.h"

namespace {

struct from_string_case {
    const char* text;
    VARTYPE target;
    VARTYPE expected_type;
    const char* expected_text;  // to_string of the result
};

class from_string_test : public ::testing::TestWithParam<from_string_case> {};

// The target types of the cases, for their names.
std::string target_name(VARTYPE type) {
    static const std::pair<VARTYPE, const char*> names[] = {
        {VT_EMPTY, "EMPTY"},     {VT_I1, "I1"},
        {VT_UI1, "UI1"},         {VT_I2, "I2"},
        {VT_UI2, "UI2"},         {VT_I4, "I4"},
        {VT_UI4, "UI4"},         {VT_I8, "I8"},
        {VT_UI8, "UI8"},         {VT_INT, "INT"},
        {VT_UINT, "UINT"},       {VT_R4, "R4"},
        {VT_R8, "R8"},           {VT_CY, "CY"},
        {VT_DECIMAL, "DECIMAL"}, {VT_DATE, "DATE"},
        {VT_BOOL, "BOOL"},       {VT_BSTR, "BSTR"},
        {VT_BLOB, "BLOB"},       {VT_UI1_ARRAY, "UI1_ARRAY"},
    };
    for (const auto& [known, name] : names) {
        if (known == type) {
            return name;
        }
    }
    return "type" + std::to_string(type);
}

TEST_P(from_string_test, gives_the_value_of_the_target_type) {
    const from_string_case& c = GetParam();
    const ole_variant value = ole_variant::from_string(c.text, c.target);
    EXPECT_EQ(value.vartype(), c.expected_type);
    EXPECT_EQ(value.to_string(), c.expected_text);
}

INSTANTIATE_TEST_SUITE_P(
    per_target_type, from_string_test,
    ::testing::Values(
        // an empty text is no value, except for a string
        from_string_case{"", VT_I4, VT_EMPTY, ""}, from_string_case{"", VT_BSTR, VT_BSTR, ""},
        from_string_case{"", VT_CY, VT_EMPTY, ""}, from_string_case{"", VT_DATE, VT_EMPTY, ""},
        // integers: atoi, then cut to the width
        from_string_case{"42", VT_I2, VT_I2, "42"}, from_string_case{"70000", VT_I2, VT_I2, "4464"},
        from_string_case{"-5", VT_I1, VT_I1, "-5"}, from_string_case{"300", VT_UI1, VT_UI1, "44"},
        from_string_case{"65535", VT_UI2, VT_UI2, "65535"},
        from_string_case{"12abc", VT_I4, VT_I4, "12"}, from_string_case{"abc", VT_I4, VT_I4, "0"},
        from_string_case{"=5", VT_I4, VT_I4, "0"}, from_string_case{" 7", VT_I4, VT_I4, "7"},
        from_string_case{"99999999999", VT_I4, VT_I4, "2147483647"},
        from_string_case{"4294967295", VT_UI4, VT_UI4, "4294967295"},
        from_string_case{"x", VT_UI4, VT_UI4, "0"},
        from_string_case{"-9223372036854775808", VT_I8, VT_I8, "-9223372036854775808"},
        from_string_case{"18446744073709551615", VT_UI8, VT_UI8, "18446744073709551615"},
        from_string_case{"x", VT_UI8, VT_UI8, "0"},
        // floating point: a comma is a decimal point
        from_string_case{"3,5", VT_R8, VT_R8, "3.500000000000000e+00"},
        from_string_case{"2.5", VT_R4, VT_R4, "2.500000e+00"},
        from_string_case{"=5", VT_R8, VT_R8, "0.000000000000000e+00"},
        // currency: exact, US English after "," became "."
        from_string_case{"1,234.50", VT_CY, VT_EMPTY, ""},
        from_string_case{"1234,5", VT_CY, VT_CY, "1234.5"},
        from_string_case{"  -12.34  ", VT_CY, VT_CY, "-12.34"},
        from_string_case{"(5)", VT_CY, VT_CY, "-5"}, from_string_case{"$7", VT_CY, VT_CY, "7"},
        from_string_case{"7-", VT_CY, VT_CY, "-7"}, from_string_case{"1e3", VT_CY, VT_CY, "1000"},
        from_string_case{"=5", VT_CY, VT_EMPTY, ""},
        from_string_case{"922337203685477.5808", VT_CY, VT_EMPTY, ""},
        // decimal
        from_string_case{"1.50", VT_DECIMAL, VT_DECIMAL, "1.5"},
        from_string_case{"-0,25", VT_DECIMAL, VT_DECIMAL, "-0.25"},
        from_string_case{"12 34", VT_DECIMAL, VT_EMPTY, ""},
        // dates
        from_string_case{"2001-02-03", VT_DATE, VT_DATE, "2001-02-03"},
        from_string_case{"20010203102030", VT_DATE, VT_DATE, "2001-02-03 10:20:30"},
        from_string_case{"garbage", VT_DATE, VT_EMPTY, ""},
        from_string_case{"2001", VT_DATE, VT_EMPTY, ""},
        // booleans
        from_string_case{"YES", VT_BOOL, VT_BOOL, "1"},
        from_string_case{"True", VT_BOOL, VT_BOOL, "1"},
        from_string_case{"no", VT_BOOL, VT_BOOL, "0"},
        from_string_case{"FALSE", VT_BOOL, VT_BOOL, "0"},
        from_string_case{"0", VT_BOOL, VT_BOOL, "0"}, from_string_case{"7", VT_BOOL, VT_BOOL, "1"},
        from_string_case{"-1", VT_BOOL, VT_BOOL, "1"},
        from_string_case{"maybe", VT_BOOL, VT_BOOL, "0"},
        // hexadecimal text
        from_string_case{"0xAB", VT_BLOB, VT_UI1_ARRAY, "0xAB"},
        from_string_case{"ab", VT_BLOB, VT_UI1_ARRAY, "0xAB"},
        from_string_case{"0X0a1B", VT_UI1_ARRAY, VT_UI1_ARRAY, "0x0A1B"},
        from_string_case{"abc", VT_BLOB, VT_EMPTY, ""},
        from_string_case{"0x", VT_BLOB, VT_UI1_ARRAY, ""},
        // the general type change
        from_string_case{"hello", VT_BSTR, VT_BSTR, "hello"},
        from_string_case{"12", VT_INT, VT_INT, "12"}, from_string_case{"2.5", VT_INT, VT_INT, "2"},
        from_string_case{"7", VT_UINT, VT_UINT, "7"},
        from_string_case{"hello", VT_EMPTY, VT_EMPTY, ""}),
    [](const ::testing::TestParamInfo<from_string_case>& info) {
        return test_name(info.param.text) + "_as_" + target_name(info.param.target);
    });

TEST(from_string, refuses_a_type_change_the_text_cannot_make) {
    for (const VARTYPE target : {VT_NULL, VT_DISPATCH, VT_ERROR, VT_LPSTR, VT_FILETIME}) {
        try {
            (void)ole_variant::from_string("hello", target);
            ADD_FAILURE() << "no exception for type " << target;
        } catch (const ole_type_exception& e) {
            EXPECT_STREQ(e.what(), "The operating type is not supported yet");
            EXPECT_EQ(e.level(), tk_exception::level_fatal);
        }
    }
    EXPECT_THROW((void)ole_variant::from_string("abc", VT_INT), ole_type_exception);
    EXPECT_THROW((void)ole_variant::from_string("-1", VT_UINT), ole_type_exception);
}

TEST(from_string, traces_parse_failures) {
    trace_capture trace;
    EXPECT_EQ(ole_variant::from_string("1,234.50", VT_CY).vartype(), VT_EMPTY);
    EXPECT_EQ(ole_variant::from_string("x", VT_DECIMAL).vartype(), VT_EMPTY);
    EXPECT_EQ(ole_variant::from_string("abc", VT_BLOB).vartype(), VT_EMPTY);
    EXPECT_EQ(ole_variant::from_string("hello", VT_BSTR).vartype(), VT_BSTR);
    EXPECT_TRUE(trace.has_line("ole_variant::from_string('1,234.50', 0x00000006)"));
    EXPECT_TRUE(trace.has_line("GOT VT_CY"));
    EXPECT_TRUE(trace.has_line("VarCyFromStr failed: 80020005"));
    EXPECT_TRUE(trace.has_line("VarDecFromStr failed: 80020005"));
    EXPECT_TRUE(trace.has_line("Incorrect BLOB (size is odd)"));
    EXPECT_TRUE(trace.has_line("VariantChangeType succeeded"));
}

TEST(from_string, blob_bytes_are_exact) {
    const ole_variant value = ole_variant::from_string("0x00FF10", VT_BLOB);
    const std::uint8_t* bytes = nullptr;
    ASSERT_EQ(value.get_bytes(bytes), 3u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x10);
}

TEST(from_wstring, makes_strings_directly_and_parses_other_types) {
    const ole_variant empty = ole_variant::from_wstring(u"", VT_BSTR);
    EXPECT_EQ(empty.vartype(), VT_BSTR);
    EXPECT_EQ(empty.get_wstring(), u"");

    const std::u16string with_zero(u"ab\0cd", 5);
    EXPECT_EQ(ole_variant::from_wstring(with_zero, VT_BSTR).get_wstring(), u"ab");

    const ole_variant text = ole_variant::from_wstring(u"Gr\u00fc\u00dfe \U0001F600", VT_BSTR);
    EXPECT_EQ(text.get_wstring(), u"Gr\u00fc\u00dfe \U0001F600");

    EXPECT_EQ(ole_variant::from_wstring(u"12,5", VT_CY).to_string(), "12.5");
    EXPECT_EQ(ole_variant::from_wstring(u"", VT_I4).vartype(), VT_EMPTY);
    EXPECT_EQ(ole_variant::from_wstring(u"#2001-02-03#", VT_DATE).vartype(), VT_EMPTY);
}

}  // namespace
