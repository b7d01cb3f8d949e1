#include "tk/tk_civil_date.h"

#include <gtest/gtest.h>

namespace {

TEST(tk_civil_date, known_days_have_their_numbers) {
    struct known {
        std::int64_t year;
        int month;
        int day;
        std::int64_t days;
    };
    const known cases[] = {
        {1970, 1, 1, 0},         {1899, 12, 30, -25569}, {1, 1, 1, -719162},
        {100, 1, 1, -683003},    {2000, 2, 29, 11016},   {2000, 3, 1, 11017},
        {9999, 12, 31, 2932896}, {0, 3, 1, -719468},     {-1, 12, 31, -719529},
        {1900, 3, 1, -25508},
    };
    for (const known& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        EXPECT_EQ(tk_days_from_civil(c.year, c.month, c.day), c.days);
        const tk_civil_date civil = tk_civil_from_days(c.days);
        EXPECT_EQ(civil.year, c.year);
        EXPECT_EQ(civil.month, c.month);
        EXPECT_EQ(civil.day, c.day);
    }
}

// Every day from before year 1 to after 9999 maps to the next date and back.
TEST(tk_civil_date, consecutive_days_are_consecutive_dates) {
    tk_civil_date previous = tk_civil_from_days(-800000);
    for (std::int64_t days = -799999; days <= 3000000; ++days) {
        const tk_civil_date civil = tk_civil_from_days(days);
        ASSERT_EQ(tk_days_from_civil(civil.year, civil.month, civil.day), days);
        const bool next_day = civil.year == previous.year && civil.month == previous.month &&
                              civil.day == previous.day + 1;
        const bool next_month =
            civil.year == previous.year && civil.month == previous.month + 1 && civil.day == 1;
        const bool next_year = civil.year == previous.year + 1 && civil.month == 1 &&
                               civil.day == 1 && previous.month == 12 && previous.day == 31;
        ASSERT_TRUE(next_day || next_month || next_year) << days;
        previous = civil;
    }
}

}  // namespace
