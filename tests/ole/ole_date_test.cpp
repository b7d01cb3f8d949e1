#include <gtest/gtest.h>

#include "ole/ole_date.h"
#include "support_test_name.h"
#include "support_trace_capture.h"
#include "tk/tk_exception.h"

namespace {

struct parse_case {
    const char* text;
    ole_date::kind_t kind;
    const char* printed;
};

class date_text_test : public ::testing::TestWithParam<parse_case> {};

TEST_P(date_text_test, reads_the_text_forms) {
    const parse_case& c = GetParam();
    const ole_date date{std::string(c.text)};
    EXPECT_EQ(date.kind(), c.kind);
    EXPECT_EQ(date.is_valid(), c.kind != ole_date::kind_invalid);
    EXPECT_EQ(date.to_string(), c.printed);
    const std::string printed = c.printed;
    EXPECT_EQ(date.to_wstring(), std::u16string(printed.begin(), printed.end()));
}

INSTANTIATE_TEST_SUITE_P(
    forms, date_text_test,
    ::testing::Values(
        // compact timestamps
        parse_case{"20010203102030", ole_date::kind_datetime, "2001-02-03 10:20:30"},
        parse_case{"20010203", ole_date::kind_date, "2001-02-03"},
        parse_case{"  20010203  ", ole_date::kind_date, "2001-02-03"},
        // pure times, fractions rounded to the second with carries but never into a day
        parse_case{"10:20:30.6", ole_date::kind_time, "0000-00-00 10:20:31"},
        parse_case{"10:20:30.4", ole_date::kind_time, "0000-00-00 10:20:30"},
        parse_case{"10:59:59.5", ole_date::kind_time, "0000-00-00 11:00:00"},
        parse_case{"23:59:59.7", ole_date::kind_time, "0000-00-00 00:00:00"},
        parse_case{"00:00:00", ole_date::kind_time, "0000-00-00 00:00:00"},
        // AM and PM
        parse_case{"10:20:30 PM", ole_date::kind_time, "0000-00-00 22:20:30"},
        parse_case{"10:20:30pm", ole_date::kind_time, "0000-00-00 22:20:30"},
        parse_case{"12:15:00 PM", ole_date::kind_time, "0000-00-00 12:15:00"},
        parse_case{"12:15:00 AM", ole_date::kind_time, "0000-00-00 12:15:00"},
        parse_case{"10:20:30 AM", ole_date::kind_time, "0000-00-00 10:20:30"},
        // the US-English parser
        parse_case{"2/3/2001", ole_date::kind_date, "2001-02-03"},
        parse_case{"2/3/01", ole_date::kind_date, "2001-02-03"},
        parse_case{"2/3/30", ole_date::kind_date, "1930-02-03"},
        parse_case{"2/3/2001 10:20:30 PM", ole_date::kind_datetime, "2001-02-03 22:20:30"},
        parse_case{"2/3/2001, 10:20 AM", ole_date::kind_datetime, "2001-02-03 10:20:00"},
        parse_case{"2/3/2001 0:00:00", ole_date::kind_date, "2001-02-03"},
        parse_case{"Feb 3, 2001", ole_date::kind_date, "2001-02-03"},
        parse_case{"3 February 2001", ole_date::kind_date, "2001-02-03"},
        parse_case{"February 3, 2001 at 10:20:30 PM", ole_date::kind_datetime,
                   "2001-02-03 22:20:30"},
        parse_case{"Saturday, February 3, 2001", ole_date::kind_date, "2001-02-03"},
        parse_case{"12/30/1899", ole_date::kind_date, "1899-12-30"},
        // the three patterns
        parse_case{"2001-02-03", ole_date::kind_date, "2001-02-03"},
        parse_case{"2001-02-03 10:20:30", ole_date::kind_datetime, "2001-02-03 10:20:30"},
        parse_case{"2001-02-03 10:20:30.7", ole_date::kind_datetime, "2001-02-03 10:20:31"},
        parse_case{"2001-02-03 00:00:00", ole_date::kind_date, "2001-02-03"},
        parse_case{"2001/02/03 10:20:30", ole_date::kind_datetime, "2001-02-03 10:20:30"},
        parse_case{"2001.02.03", ole_date::kind_date, "2001-02-03"},
        // no check of the month's length
        parse_case{"2001-02-30 10:00:00", ole_date::kind_datetime, "2001-02-30 10:00:00"},
        // day first, read year first, then swapped
        parse_case{"03.02.2001", ole_date::kind_date, "2001-02-03"},
        parse_case{"03-02-2001", ole_date::kind_date, "2001-02-03"},
        parse_case{"31.12.1999 23:59:59", ole_date::kind_datetime, "1999-12-31 23:59:59"},
        // refused
        parse_case{"2001", ole_date::kind_invalid, ""},
        parse_case{"1:2", ole_date::kind_invalid, ""},
        parse_case{"   ", ole_date::kind_invalid, ""},
        parse_case{"2001-13-01", ole_date::kind_invalid, ""},
        parse_case{"2001-00-01", ole_date::kind_invalid, ""},
        parse_case{"2001-02-00", ole_date::kind_invalid, ""},
        parse_case{"2001-02-03 10:61:00", ole_date::kind_invalid, ""},
        parse_case{"2/29/2001", ole_date::kind_invalid, ""},
        parse_case{"13/45/2001", ole_date::kind_invalid, ""},
        parse_case{"hello world", ole_date::kind_invalid, ""},
        parse_case{"#2001-02-03#", ole_date::kind_invalid, ""}),
    // Numbered, since texts that differ only in punctuation would otherwise share a name.
    [](const ::testing::TestParamInfo<parse_case>& info) {
        return std::to_string(info.index) + "_" + test_name(info.param.text);
    });

SYSTEMTIME make_time(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return SYSTEMTIME{static_cast<std::uint16_t>(y),
                      static_cast<std::uint16_t>(mo),
                      3,
                      static_cast<std::uint16_t>(d),
                      static_cast<std::uint16_t>(h),
                      static_cast<std::uint16_t>(mi),
                      static_cast<std::uint16_t>(s),
                      0};
}

struct calendar_case {
    SYSTEMTIME calendar;
    ole_date::kind_t kind;
    bool valid;
    const char* printed;
};

TEST(date_from_calendar, refines_the_kind_and_checks_validity) {
    const calendar_case cases[] = {
        {make_time(1899, 12, 30), ole_date::kind_date, true, "1899-12-30"},
        {make_time(0, 0, 0, 8), ole_date::kind_time, true, "0000-00-00 08:00:00"},
        {make_time(2001, 2, 3, 10, 20, 30), ole_date::kind_datetime, true, "2001-02-03 10:20:30"},
        {make_time(2001, 2, 0), ole_date::kind_datetime, false, "2001-02-00"},
        {make_time(2001, 13, 3), ole_date::kind_date, false, "2001-13-03"},
        {make_time(0, 2, 3), ole_date::kind_datetime, false, "0000-02-03"},
        {make_time(40, 2, 40), ole_date::kind_date, false, "0040-02-40"},
        {make_time(20, 2, 40), ole_date::kind_date, true, "0020-02-40"},
        {make_time(2001, 2, 3, 60, 60, 60), ole_date::kind_datetime, true, "2001-02-03 60:60:60"},
        {make_time(2001, 2, 3, 61, 0, 0), ole_date::kind_datetime, false, "2001-02-03 61:00:00"},
    };
    for (const calendar_case& c : cases) {
        SCOPED_TRACE(c.printed);
        const ole_date date(c.calendar);
        EXPECT_EQ(date.kind(), c.kind);
        EXPECT_EQ(date.is_valid(), c.valid);
        EXPECT_EQ(date.to_string(), c.printed);
        EXPECT_EQ(date.calendar().wDayOfWeek, 0);
    }
}

TEST(date_traces, name_what_was_tried) {
    trace_capture trace;
    const ole_date refused{std::string("2001")};
    const ole_date swapped{std::string("03.02.2001")};
    const ole_date timed{std::string("10:20:30.6")};
    EXPECT_TRUE(timed.is_valid());
    EXPECT_TRUE(trace.has_line("Invalid date/time format: '2001'"));
    EXPECT_TRUE(trace.has_line("Trying datetime format #2"));
    EXPECT_TRUE(trace.has_line("Format #2 succeeded (3 items)"));
    EXPECT_TRUE(trace.has_line("Got row sec: '30.6'"));
    EXPECT_TRUE(trace.has_line("Got msec: 600"));
    EXPECT_TRUE(trace.has_line("After processing: 10:20:31"));
    EXPECT_TRUE(trace.has_line("DATETIME is a pute time"));
}

TEST(process_milliseconds, refuses_a_missing_text) {
    ole_date date{std::string("10:20:30")};
    EXPECT_THROW(date.process_milliseconds(nullptr), tk_mail_assertion);
}

TEST(date_from_wide_text, reads_the_same_forms) {
    const ole_date date{std::u16string(u"2001-02-03 10:20:30")};
    EXPECT_EQ(date.to_string(), "2001-02-03 10:20:30");
}

}  // namespace
