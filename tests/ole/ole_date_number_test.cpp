#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ole/ole_date.h"

namespace {

struct number_case {
    SYSTEMTIME calendar;  // with its day of the week (Sunday 0)
    double number;
};

TEST(date_number, converts_both_ways_across_1899_12_30) {
    const number_case cases[] = {
        {{1899, 12, 6, 30, 0, 0, 0, 0}, 0.0},
        {{1899, 12, 0, 31, 0, 0, 0, 0}, 1.0},
        {{1899, 12, 5, 29, 0, 0, 0, 0}, -1.0},
        // before the epoch the time of day is the fraction's absolute value
        {{1899, 12, 5, 29, 6, 0, 0, 0}, -1.25},
        {{1899, 12, 5, 29, 18, 0, 0, 0}, -1.75},
        {{1899, 12, 6, 30, 12, 0, 0, 0}, 0.5},
        {{1900, 1, 1, 1, 0, 0, 0, 0}, 2.0},
        {{1900, 3, 4, 1, 0, 0, 0, 0}, 61.0},
        {{2001, 2, 6, 3, 0, 0, 0, 0}, 36925.0},
        {{2001, 2, 6, 3, 18, 0, 0, 0}, 36925.75},
        {{1800, 1, 3, 1, 0, 0, 0, 0}, -36522.0},
        {{1800, 1, 3, 1, 12, 0, 0, 0}, -36522.5},
        {{1600, 2, 2, 29, 0, 0, 0, 0}, -109512.0},
        {{100, 1, 5, 1, 0, 0, 0, 0}, -657434.0},
        {{9999, 12, 5, 31, 0, 0, 0, 0}, 2958465.0},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.number);
        double number = 12345;
        ASSERT_TRUE(ole_systemtime_to_date_number(c.calendar, number));
        EXPECT_DOUBLE_EQ(number, c.number);
        SYSTEMTIME calendar{};
        ASSERT_TRUE(ole_date_number_to_systemtime(c.number, calendar));
        EXPECT_EQ(std::memcmp(&calendar, &c.calendar, sizeof calendar), 0)
            << calendar.wYear << "-" << calendar.wMonth << "-" << calendar.wDay << " "
            << calendar.wHour << " dow " << calendar.wDayOfWeek;
    }
}

TEST(date_number, keeps_milliseconds_and_rounds_to_the_nearest) {
    SYSTEMTIME calendar{};
    // 10:20:30.600 as Access stores it, with the noise of a double
    const double number = 36925.0 + (10 * 3600 + 20 * 60 + 30.6) / 86400.0;
    ASSERT_TRUE(ole_date_number_to_systemtime(number, calendar));
    EXPECT_EQ(calendar.wHour, 10);
    EXPECT_EQ(calendar.wMinute, 20);
    EXPECT_EQ(calendar.wSecond, 30);
    EXPECT_EQ(calendar.wMilliseconds, 600);

    double back = 0;
    ASSERT_TRUE(ole_systemtime_to_date_number(calendar, back));
    EXPECT_DOUBLE_EQ(back, number);

    // a hair before midnight rounds into the next day, on either side of the epoch
    ASSERT_TRUE(ole_date_number_to_systemtime(0.9999999999, calendar));
    EXPECT_EQ(calendar.wDay, 31);
    EXPECT_EQ(calendar.wHour, 0);
    ASSERT_TRUE(ole_date_number_to_systemtime(-1.9999999999, calendar));
    EXPECT_EQ(calendar.wMonth, 12);
    EXPECT_EQ(calendar.wDay, 30);
    EXPECT_EQ(calendar.wHour, 0);
    // -0.5 and 0.5 are the same moment
    ASSERT_TRUE(ole_date_number_to_systemtime(-0.5, calendar));
    EXPECT_EQ(calendar.wDay, 30);
    EXPECT_EQ(calendar.wHour, 12);
}

TEST(date_number, refuses_what_lies_outside_years_100_to_9999) {
    SYSTEMTIME calendar{};
    for (const double number : {-657435.0, 2958466.0, 1e300, -1e300, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(ole_date_number_to_systemtime(number, calendar)) << number;
    }
    double number = 0;
    const SYSTEMTIME refused[] = {
        {99, 12, 0, 31, 0, 0, 0, 0},  {10000, 1, 0, 1, 0, 0, 0, 0}, {2001, 0, 0, 1, 0, 0, 0, 0},
        {2001, 13, 0, 1, 0, 0, 0, 0}, {2001, 1, 0, 0, 0, 0, 0, 0},  {2001, 1, 0, 32, 0, 0, 0, 0},
        {0, 0, 0, 0, 8, 0, 0, 0},
    };
    for (const SYSTEMTIME& calendar_in : refused) {
        EXPECT_FALSE(ole_systemtime_to_date_number(calendar_in, number)) << calendar_in.wYear;
    }
    // a day past the month's end rolls into the next month
    ASSERT_TRUE(ole_systemtime_to_date_number({2001, 2, 0, 31, 0, 0, 0, 0}, number));
    EXPECT_EQ(number, 36925.0 + 28.0);
}

}  // namespace
