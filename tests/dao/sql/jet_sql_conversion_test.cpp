// Access's date numbers and its number and date texts.

#include <gtest/gtest.h>

#include <cmath>

#include "dao/sql/common/jet_sql_convert.h"
#include "dao/sql/common/jet_sql_date.h"
#include "dao/sql/common/jet_sql_error.h"
#include "tk/text/tk_utf.h"

namespace {

struct date_text_case {
    const char16_t* text;
    jet_sql_datetime parts;
};

// Month first as in the US; the ISO order; names; two-digit years; times with AM/PM.
const date_text_case readable_dates[] = {
    {u"1/2/2003", {2003, 1, 2}},
    {u"2003-01-02", {2003, 1, 2}},
    {u"2003/1/2", {2003, 1, 2}},
    {u"1-2-2003", {2003, 1, 2}},
    {u"13/1/2003", {2003, 1, 13}},
    {u"1/2/29", {2029, 1, 2}},
    {u"1/2/30", {1930, 1, 2}},
    {u"Jan 2, 2003", {2003, 1, 2}},
    {u"2 January 2003", {2003, 1, 2}},
    {u"2-Jan-03", {2003, 1, 2}},
    {u"Thursday, January 2, 2003", {2003, 1, 2}},
    {u"2/29/2004", {2004, 2, 29}},
    {u"12/31/9999 11:59:59 PM", {9999, 12, 31, 23, 59, 59}},
    {u"1/1/100", {100, 1, 1}},
    {u"1/2/2003 13:45", {2003, 1, 2, 13, 45}},
    {u"1/2/2003 12:00:01 AM", {2003, 1, 2, 0, 0, 1}},
    {u"1/2/2003 12:30 PM", {2003, 1, 2, 12, 30}},
    {u"10:20:30", {1899, 12, 30, 10, 20, 30}},
    {u"10 PM", {1899, 12, 30, 22}},
    {u"10:20:30.250", {1899, 12, 30, 10, 20, 30, 250}},
};

const char16_t* unreadable_dates[] = {
    u"",      u"2/30/2003", u"13/13/2003", u"1/2/10000", u"0/1/2003", u"25:00",        u"10:60",
    u"13 PM", u"hello",     u"1/2/2003 x", u"2003",      u"1/2/3/4",  u"Jan Feb 2003",
};

TEST(jet_sql_dates, texts_read_as_access_reads_them) {
    for (const auto& c : readable_dates) {
        SCOPED_TRACE(tk_utf16_to_utf8(c.text));
        const auto date = jet_sql_parse_date(c.text);
        ASSERT_TRUE(date.has_value());
        EXPECT_NEAR(*date, jet_sql_date_value(c.parts), 1e-9);
    }
    for (const char16_t* text : unreadable_dates) {
        EXPECT_FALSE(jet_sql_parse_date(text).has_value()) << tk_utf16_to_utf8(text);
    }
}

TEST(jet_sql_dates, days_before_1899_12_30_count_their_time_forward) {
    // -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00.
    const jet_sql_datetime early = jet_sql_date_parts(-1.25);
    EXPECT_EQ(early.year, 1899);
    EXPECT_EQ(early.month, 12);
    EXPECT_EQ(early.day, 29);
    EXPECT_EQ(early.hour, 6);
    EXPECT_EQ(jet_sql_date_value({1899, 12, 29, 6, 0, 0, 0}), -1.25);
    EXPECT_EQ(jet_sql_date_value({1899, 12, 30, 6, 0, 0, 0}), 0.25);
    EXPECT_EQ(jet_sql_date_value({100, 1, 1, 0, 0, 0, 0}), jet_sql_min_date);
    const jet_sql_datetime first = jet_sql_date_parts(jet_sql_min_date);
    EXPECT_EQ(first.year, 100);
    EXPECT_EQ(jet_sql_date_day(-1.25), -1);
    EXPECT_EQ(jet_sql_date_seconds(-1.25), 6 * 3600);
    // 36 hours before 1899-12-30 00:00 is 1899-12-28 12:00: DateAdd follows the calendar.
    EXPECT_EQ(jet_sql_date_add(u"h", -36, 0.0), -2.5);
    EXPECT_EQ(jet_sql_date_diff(u"d", -1.25, 0.5, 1, 1), 1);
    EXPECT_EQ(jet_sql_date_diff(u"h", -1.25, 0.25, 1, 1), 24);
    EXPECT_EQ(jet_sql_weekday(-1.25, 1), 6);  // 1899-12-29 was a Friday
}

TEST(jet_sql_dates, general_date_texts) {
    EXPECT_EQ(jet_sql_date_text(jet_sql_date_value({2003, 1, 2})), u"1/2/2003");
    EXPECT_EQ(jet_sql_date_text(jet_sql_date_value({2003, 1, 2, 13, 5, 9})),
              u"1/2/2003 1:05:09 PM");
    EXPECT_EQ(jet_sql_date_text(jet_sql_date_value({1899, 12, 30, 0, 0, 1})), u"12:00:01 AM");
    EXPECT_EQ(jet_sql_date_text(0), u"12:00:00 AM");
    EXPECT_EQ(jet_sql_date_text(jet_sql_date_value({2003, 1, 2, 23, 59, 59, 600})), u"1/3/2003");
}

TEST(jet_sql_dates, serial_dates_carry_over_and_stay_in_range) {
    EXPECT_EQ(jet_sql_date_serial(2003, 0, 1), jet_sql_date_value({2002, 12, 1}));
    EXPECT_EQ(jet_sql_date_serial(2003, -12, 1), jet_sql_date_value({2001, 12, 1}));
    EXPECT_EQ(jet_sql_date_serial(2004, 2, 30), jet_sql_date_value({2004, 3, 1}));
    EXPECT_EQ(jet_sql_date_serial(29, 1, 1), jet_sql_date_value({2029, 1, 1}));
    EXPECT_EQ(jet_sql_date_serial(100, 1, 1), jet_sql_min_date);
    EXPECT_THROW(jet_sql_date_serial(10000, 1, 1), jet_sql_error);
    EXPECT_THROW(jet_sql_date_serial(1e300, 1, 1), jet_sql_error);
    EXPECT_THROW(jet_sql_date_add(u"d", 1, 2958465.0), jet_sql_error);
    EXPECT_THROW(jet_sql_date_add(u"fortnight", 1, 0), jet_sql_error);
    EXPECT_EQ(jet_sql_date_add(u" YYYY ", 1, jet_sql_date_value({2003, 1, 2})),
              jet_sql_date_value({2004, 1, 2}));
}

TEST(jet_sql_dates, weeks_of_the_year_by_rule) {
    // 2005-01-01 was a Saturday.
    const double new_year = jet_sql_date_value({2005, 1, 1});
    const double monday = jet_sql_date_value({2005, 1, 3});
    EXPECT_EQ(jet_sql_week_of_year(new_year, 1, 1), 1);
    EXPECT_EQ(jet_sql_week_of_year(monday, 1, 1), 2);
    EXPECT_EQ(jet_sql_week_of_year(new_year, 2, 2), 53);  // ISO-like: still 2004's last week
    EXPECT_EQ(jet_sql_week_of_year(monday, 2, 2), 1);
    EXPECT_EQ(jet_sql_week_of_year(new_year, 1, 3), 52);
}

struct number_text_case {
    double value;
    int digits;
    const char16_t* text;
};

// CStr: 15 significant digits for a Double, 7 for a Single, exponents from 1E+15 and below
// 1E-04.
const number_text_case number_texts[] = {
    {0, 15, u"0"},
    {0.1 + 0.2, 15, u"0.3"},
    {-1.5, 15, u"-1.5"},
    {1e15, 15, u"1E+15"},
    {123456789012345, 15, u"123456789012345"},
    {0.0001, 15, u"0.0001"},
    {0.00001, 15, u"1E-05"},
    {1.0 / 3, 15, u"0.333333333333333"},
    {static_cast<double>(1.1f), 7, u"1.1"},
    {static_cast<double>(16777217.0f), 7, u"1.677722E+07"},
};

TEST(jet_sql_numbers, texts_of_numbers) {
    for (const auto& c : number_texts) {
        EXPECT_EQ(tk_utf16_to_utf8(jet_sql_number_text(c.value, c.digits)),
                  tk_utf16_to_utf8(c.text));
    }
    EXPECT_EQ(jet_sql_currency_text(123400), u"12.34");
    EXPECT_EQ(jet_sql_currency_text(-1), u"-0.0001");
    EXPECT_EQ(jet_sql_currency_text(INT64_MIN), u"-922337203685477.5808");
    EXPECT_EQ(jet_sql_decimal_text(u"12.500000"), u"12.5");
    EXPECT_EQ(jet_sql_decimal_text(u"-0.000"), u"0");
    EXPECT_EQ(jet_sql_decimal_text(u"120"), u"120");
}

TEST(jet_sql_numbers, numbers_from_text) {
    EXPECT_EQ(jet_sql_parse_number(u" 1,234.5 "), 1234.5);
    EXPECT_EQ(jet_sql_parse_number(u"-1e3"), -1000);
    EXPECT_EQ(jet_sql_parse_number(u"1D2"), 100);
    EXPECT_EQ(jet_sql_parse_number(u"&HFF"), 255);
    EXPECT_EQ(jet_sql_parse_number(u"&HFFFF"), -1);
    EXPECT_EQ(jet_sql_parse_number(u"&O17"), 15);
    EXPECT_EQ(jet_sql_parse_number(u".5"), 0.5);
    for (const char16_t* text :
         {u"", u" ", u"abc", u"1.2.3", u"1e", u"--1", u"1 2", u",1", u"1e999"}) {
        EXPECT_FALSE(jet_sql_parse_number(text).has_value()) << tk_utf16_to_utf8(text);
    }
    EXPECT_EQ(jet_sql_val(u"  12abc"), 12);
    EXPECT_EQ(jet_sql_val(u"1 2 3"), 123);
    EXPECT_EQ(jet_sql_val(u"1,234"), 1);
    EXPECT_EQ(jet_sql_val(u"-.5e1x"), -5);
    EXPECT_EQ(jet_sql_val(u"&H1F"), 31);
    EXPECT_EQ(jet_sql_val(u"e5"), 0);
    EXPECT_EQ(jet_sql_val(u"1e999"), 0);
    EXPECT_EQ(jet_sql_round_even(2.5), 2);
    EXPECT_EQ(jet_sql_round_even(-2.5), -2);
    EXPECT_EQ(jet_sql_round_even(3.5), 4);
    EXPECT_EQ(jet_sql_currency_from(12.34), 123400);
    EXPECT_EQ(jet_sql_currency_from(-1.5), -15000);
    EXPECT_FALSE(jet_sql_currency_from(1e20).has_value());
}

}  // namespace
