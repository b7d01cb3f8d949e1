#include <gtest/gtest.h>

#include <limits>

#include "ole/ole_number_text.h"

namespace {

std::string cy_round_trip(const char16_t* text) {
    CY value{};
    if (!ole_cy_from_string(text, value)) {
        return "refused";
    }
    return ole_cy_to_string(value);
}

std::string decimal_round_trip(const char16_t* text) {
    DECIMAL value{};
    if (!ole_decimal_from_string(text, value)) {
        return "refused";
    }
    return ole_decimal_to_string(value);
}

struct text_case {
    const char16_t* text;
    const char* printed;
};

TEST(currency_text, round_trips_exactly_up_to_the_limits) {
    const text_case cases[] = {
        {u"922337203685477.5807", "922337203685477.5807"},
        {u"-922337203685477.5808", "-922337203685477.5808"},
        {u"922337203685477.5808", "refused"},
        {u"-922337203685477.5809", "refused"},
        {u"0.0001", "0.0001"},
        {u"-0.0001", "-0.0001"},
        {u"0", "0"},
        {u"-0", "0"},
        {u"100", "100"},
        {u"123456789.1234", "123456789.1234"},
        {u"1.2300", "1.23"},
        {u"000042.50", "42.5"},
        // digits past the fourth place are rounded half to even
        {u"1.23455", "1.2346"},
        {u"1.23445", "1.2344"},
        {u"-1.23455", "-1.2346"},
        {u"0.00005", "0"},
        {u"0.000051", "0.0001"},
        {u"0.00015", "0.0002"},
        {u"0.0000500000000000000000000000000000000000001", "0.0001"},
        {u"922337203685477.58074", "922337203685477.5807"},
        {u"922337203685477.58075", "refused"},
        {u"1e3", "1000"},
        {u"1.5E-2", "0.015"},
        {u"9e14", "900000000000000"},
        {u"1e15", "refused"},
        {u"1e-400", "0"},
        {u" \t+12.5 ", "12.5"},
        {u"(3.25)", "-3.25"},
        {u"$ 3", "refused"},
        {u"$3", "3"},
        {u"3-", "-3"},
        {u".5", "0.5"},
        {u"5.", "5"},
        {u"", "refused"},
        {u".", "refused"},
        {u"1.2.3", "refused"},
        {u"1,000", "refused"},
        {u"--1", "refused"},
        {u"(1", "refused"},
        {u"1e", "refused"},
        {u"1x", "refused"},
        {u"123456789012345678901234567890123456789012345", "refused"},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(std::string(c.printed));
        EXPECT_EQ(cy_round_trip(c.text), c.printed);
    }
}

TEST(currency_text, prints_the_extremes_of_the_integer) {
    EXPECT_EQ(ole_cy_to_string(CY{std::numeric_limits<std::int64_t>::min()}),
              "-922337203685477.5808");
    EXPECT_EQ(ole_cy_to_string(CY{std::numeric_limits<std::int64_t>::max()}),
              "922337203685477.5807");
    EXPECT_EQ(ole_cy_to_string(CY{-1}), "-0.0001");
    EXPECT_EQ(ole_cy_to_string(CY{10}), "0.001");
}

TEST(decimal_text, round_trips_28_significant_digits_exactly) {
    const text_case cases[] = {
        {u"79228162514264337593543950335", "79228162514264337593543950335"},
        {u"-79228162514264337593543950335", "-79228162514264337593543950335"},
        {u"79228162514264337593543950336", "refused"},
        {u"7.9228162514264337593543950335", "7.9228162514264337593543950335"},
        {u"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
        {u"-0.0000000000000000000000000001", "-0.0000000000000000000000000001"},
        {u"1234567890123456789012345678", "1234567890123456789012345678"},
        {u"0.1234567890123456789012345678", "0.1234567890123456789012345678"},
        {u"12345678901234.56789012345678", "12345678901234.56789012345678"},
        {u"000123.4500", "123.45"},
        {u"-0", "0"},
        // past 28 places, or past 96 bits, digits are rounded half to even
        {u"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
        {u"0.00000000000000000000000000025", "0.0000000000000000000000000002"},
        {u"0.00000000000000000000000000005", "0"},
        {u"1.23456789012345678901234567891", "1.2345678901234567890123456789"},
        {u"9.99999999999999999999999999999", "10"},
        {u"79228162514264337593543950335.4", "79228162514264337593543950335"},
        {u"79228162514264337593543950335.5", "refused"},
        {u"1.5e3", "1500"},
        {u"1e-28", "0.0000000000000000000000000001"},
        {u"1e28", "10000000000000000000000000000"},
        {u"1e29", "refused"},
        {u"(0.5)", "-0.5"},
        {u"abc", "refused"},
        {u"", "refused"},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(std::string(c.printed));
        EXPECT_EQ(decimal_round_trip(c.text), c.printed);
    }
}

TEST(decimal_text, keeps_the_scale_it_read) {
    DECIMAL value{};
    ASSERT_TRUE(ole_decimal_from_string(u"1.50", value));
    EXPECT_EQ(value.scale, 2);
    EXPECT_EQ(value.Lo64, 150u);
    EXPECT_EQ(value.Hi32, 0u);
    EXPECT_EQ(value.sign, 0);
    ASSERT_TRUE(ole_decimal_from_string(u"-79228162514264337593543950335", value));
    EXPECT_EQ(value.Hi32, 0xFFFFFFFFu);
    EXPECT_EQ(value.Lo64, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(value.sign, DECIMAL_NEG);
}

TEST(decimal_numbers, convert_to_double_and_long) {
    DECIMAL value{};
    double result = 0;
    ASSERT_TRUE(ole_decimal_from_string(u"0.1", value));
    ASSERT_TRUE(ole_decimal_to_double(value, result));
    EXPECT_EQ(result, 0.1);
    ASSERT_TRUE(ole_decimal_from_string(u"-79228162514264337593543950335", value));
    ASSERT_TRUE(ole_decimal_to_double(value, result));
    EXPECT_EQ(result, -79228162514264337593543950335.0);

    std::int32_t integer = 0;
    ASSERT_TRUE(ole_decimal_from_string(u"-2147483648.4", value));
    ASSERT_TRUE(ole_decimal_to_long(value, integer));
    EXPECT_EQ(integer, std::numeric_limits<std::int32_t>::min());
    ASSERT_TRUE(ole_decimal_from_string(u"2147483647.5", value));
    EXPECT_FALSE(ole_decimal_to_long(value, integer));
    EXPECT_EQ(ole_cy_to_double(CY{123456}), 12.3456);
}

}  // namespace
