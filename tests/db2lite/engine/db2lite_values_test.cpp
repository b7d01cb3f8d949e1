// The exact-number and datetime rules under the driver's conversions, case by case.
#include <gtest/gtest.h>

#include "engine/values/db2lite_datetime.h"
#include "engine/values/db2lite_decimal.h"

namespace {

struct decimal_case {
    const char* text;
    int precision;
    int scale;
    const char* stored;  // nullptr: overflow; "" when the text is no number
};

TEST(db2lite_values, decimal_keeps_digits_truncates_fraction_refuses_whole_overflow) {
    const decimal_case cases[] = {
        {"12.345", 5, 2, "12.34"},
        {"-12.349", 5, 2, "-12.34"},
        {"-0.001", 5, 2, "0.00"},
        {"999.999", 5, 2, "999.99"},
        {"1000", 5, 2, nullptr},
        {"  +7  ", 3, 0, "7"},
        {"1e3", 5, 0, "1000"},
        {"1E-2", 5, 3, "0.010"},
        {".5", 3, 2, "0.50"},
        {"5.", 3, 0, "5"},
        {"000123.4500", 9, 4, "123.4500"},
        {"9999999999999999999999999999.999", 31, 3, "9999999999999999999999999999.999"},
        {"123456789012345678901234567890.1", 31, 1, "123456789012345678901234567890.1"},
        {"abc", 5, 0, ""},
        {"1,5", 5, 1, ""},
        {"1.2.3", 5, 1, ""},
        {"--1", 5, 0, ""},
        {"", 5, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        db2lite_decimal::number n;
        const bool parsed = db2lite_decimal::parse(c.text, n);
        if (c.stored != nullptr && std::string(c.stored).empty()) {
            EXPECT_FALSE(parsed);
            continue;
        }
        ASSERT_TRUE(parsed);
        std::string out;
        const auto fit = db2lite_decimal::to_decimal(n, c.precision, c.scale, out);
        if (c.stored == nullptr) {
            EXPECT_EQ(fit, db2lite_decimal::fit::overflow);
        } else {
            EXPECT_EQ(fit, db2lite_decimal::fit::ok);
            EXPECT_EQ(out, c.stored);
        }
    }
}

TEST(db2lite_values, decfloat_rounds_half_even_and_keeps_trailing_zeros) {
    const std::pair<const char*, const char*> cases16[] = {
        {"1.50", "1.50"},
        {"12345678901234565", "1.234567890123456E+16"},
        {"12345678901234575", "1.234567890123458E+16"},
        {"0.0000001", "1E-7"},
        {"-0.000001", "-0.000001"},
        {"1E384", "1E+384"},
        {"NaN", "NaN"},
        {"-infinity", "-Infinity"},
    };
    for (const auto& [text, stored] : cases16) {
        SCOPED_TRACE(text);
        db2lite_decimal::number n;
        ASSERT_TRUE(db2lite_decimal::parse(text, n, true));
        std::string out;
        EXPECT_EQ(db2lite_decimal::to_decfloat(n, 16, out), db2lite_decimal::fit::ok);
        EXPECT_EQ(out, stored);
    }
    db2lite_decimal::number n;
    ASSERT_TRUE(db2lite_decimal::parse("1E385", n));
    std::string out;
    EXPECT_EQ(db2lite_decimal::to_decfloat(n, 16, out), db2lite_decimal::fit::overflow);
    EXPECT_EQ(db2lite_decimal::to_decfloat(n, 34, out), db2lite_decimal::fit::ok);
}

TEST(db2lite_values, stored_decimals_order_as_numbers) {
    struct order_case {
        const char* a;
        const char* b;
        int sign;
    };
    const order_case cases[] = {
        {"10.00", "9.50", 1}, {"-1", "-2", 1},     {"1.0", "1.00", 0},
        {"0", "-0.00", 0},    {"-0.5", "0.1", -1}, {"1E+2", "99.9", 1},
        {"NaN", "1E+384", 1}, {"x", "1", 1},       {"-Infinity", "-1E+384", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int r = db2lite_decimal::compare(c.a, c.b);
        EXPECT_EQ(r > 0 ? 1 : (r < 0 ? -1 : 0), c.sign);
        const int back = db2lite_decimal::compare(c.b, c.a);
        EXPECT_EQ(back > 0 ? 1 : (back < 0 ? -1 : 0), -c.sign);
    }
}

TEST(db2lite_values, int64_bounds_survive_exact_conversion) {
    db2lite_decimal::number n;
    db2lite_decimal::from_int64(INT64_MIN, n);
    std::int64_t back = 0;
    ASSERT_TRUE(db2lite_decimal::to_int64(n, back));
    EXPECT_EQ(back, INT64_MIN);
    ASSERT_TRUE(db2lite_decimal::parse("9223372036854775808", n));
    EXPECT_FALSE(db2lite_decimal::to_int64(n, back));
    ASSERT_TRUE(db2lite_decimal::parse("-9223372036854775808.9", n));
    ASSERT_TRUE(db2lite_decimal::to_int64(n, back));
    EXPECT_EQ(back, INT64_MIN);
}

struct datetime_case {
    enum kind_t { date, time, timestamp } kind;
    const char* text;
    db2lite_datetime::outcome outcome;
    const char* stored;
};

TEST(db2lite_values, datetime_strings_in_db2_forms) {
    using o = db2lite_datetime::outcome;
    const datetime_case cases[] = {
        {datetime_case::date, "2001-02-03", o::ok, "2001-02-03"},
        {datetime_case::date, " 2001-2-3 ", o::ok, "2001-02-03"},
        {datetime_case::date, "02/03/2001", o::ok, "2001-02-03"},
        {datetime_case::date, "03.02.2001", o::ok, "2001-02-03"},
        {datetime_case::date, "2000-02-29", o::ok, "2000-02-29"},
        {datetime_case::date, "1900-02-29", o::range, nullptr},
        {datetime_case::date, "0000-01-01", o::range, nullptr},
        {datetime_case::date, "2001-13-01", o::range, nullptr},
        {datetime_case::date, "2001/02/03", o::syntax, nullptr},
        {datetime_case::date, "20010203", o::syntax, nullptr},
        {datetime_case::time, "23:59:59", o::ok, "23:59:59"},
        {datetime_case::time, "13.05", o::ok, "13:05:00"},
        {datetime_case::time, "12:00 AM", o::ok, "00:00:00"},
        {datetime_case::time, "1:30 PM", o::ok, "13:30:00"},
        {datetime_case::time, "24:00:00", o::ok, "24:00:00"},
        {datetime_case::time, "24:00:01", o::range, nullptr},
        {datetime_case::time, "13:00 PM", o::range, nullptr},
        {datetime_case::time, "noon", o::syntax, nullptr},
        {datetime_case::timestamp, "2001-02-03-04.05.06.123456", o::ok,
         "2001-02-03 04:05:06.123456"},
        {datetime_case::timestamp, "2001-02-03 04:05:06.1234567", o::ok,
         "2001-02-03 04:05:06.123456"},
        {datetime_case::timestamp, "2001-02-03T04:05:06", o::ok, "2001-02-03 04:05:06.000000"},
        {datetime_case::timestamp, "2001-02-03", o::ok, "2001-02-03 00:00:00.000000"},
        {datetime_case::timestamp, "2001-02-03 04:05:06.1234567890123", o::syntax, nullptr},
        {datetime_case::timestamp, "2001-02-03 24:00:00.000001", o::range, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        db2lite_datetime::value v;
        std::string stored;
        o outcome;
        switch (c.kind) {
            case datetime_case::date:
                outcome = db2lite_datetime::parse_date(c.text, v);
                db2lite_datetime::format_date(v, stored);
                break;
            case datetime_case::time:
                outcome = db2lite_datetime::parse_time(c.text, v);
                db2lite_datetime::format_time(v, stored);
                break;
            default:
                outcome = db2lite_datetime::parse_timestamp(c.text, v);
                db2lite_datetime::format_timestamp(v, 6, stored);
                break;
        }
        EXPECT_EQ(outcome, c.outcome);
        if (c.stored != nullptr) {
            EXPECT_EQ(stored, c.stored);
        }
    }
}

}  // namespace
