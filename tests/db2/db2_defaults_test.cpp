#include <gtest/gtest.h>

#include "db2/ddl/db2_defaults.h"
#include "db2_test_values.h"
#include "support_trace_capture.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_exception.h"
#include "udb/udb_schema.h"

namespace {

struct default_case {
    const char* label;
    VARTYPE vartype;
    std::uint32_t size;
    std::int32_t type_detail;
    ole_variant def_value;
    const char16_t* expected;
};

TEST(db2_make_def_val, writes_a_default_only_where_it_is_a_literal_of_the_column) {
    const default_case cases[] = {
        {"integer", VT_I4, 0, 0, ole_variant(5), u"5"},
        {"negative integer", VT_I2, 0, 0, ole_variant(u"-5"), u"-5"},
        {"integer with a plus sign", VT_I4, 0, 0, ole_variant(u"+5"), u""},
        {"integer with a leading zero", VT_I4, 0, 0, ole_variant(u"05"), u""},
        {"integer with a leading blank", VT_I4, 0, 0, ole_variant(u" 5"), u""},
        {"integer with a point", VT_I4, 0, 0, ole_variant(u"5.0"), u""},
        {"integer beyond 32 bits", VT_UI4, 0, 0, ole_variant(u"3000000000"), u""},
        {"an Access expression", VT_I4, 0, 0, ole_variant(u"=5"), u""},
        {"unsigned 32-bit, also BIGINT, keeps its default", VT_UI4, 0, 0, ole_variant(7u), u"7"},
        {"64-bit never gets one", VT_I8, 0, 0, ole_variant(7LL), u""},
        {"unsigned 64-bit never gets one", VT_UI8, 0, 0, ole_variant(7ULL), u""},
        {"floating zero written with decimals", VT_R8, 0, 0, ole_variant(u"0.00"), u"0.00"},
        {"floating", VT_R8, 0, 0, ole_variant(u"1.5"), u"1.5"},
        {"a double value's own text", VT_R8, 0, 0, ole_variant(1.5), u"1.500000000000000e+00"},
        {"currency", VT_CY, 0, 0, ole_variant(u"12.345"), u"12.345"},
        {"a leading blank is dropped", VT_R4, 0, 0, ole_variant(u" 7"), u"7"},
        {"not a number", VT_R8, 0, 0, ole_variant(u"abc"), u""},
        // Written into CREATE TABLE as they stand, these would be SQL of their own.
        {"a decimal comma", VT_DECIMAL, 0, 0, ole_variant(u"1,5"), u""},
        {"a trailing word", VT_R8, 0, 0, ole_variant(u"12abc"), u""},
        {"a comment start", VT_R8, 0, 0, ole_variant(u"--0"), u""},
        {"a zero made of commas", VT_R8, 0, 0, ole_variant(u"0,0"), u""},
        {"an injected clause", VT_R8, 0, 0, ole_variant(u"1) NOT NULL, \"X\" INT"), u""},
        {"date", VT_DATE, 0, 2, ole_variant(ole_calendar(2001, 2, 3)), u"'2001-02-03'"},
        {"timestamp", VT_DATE, 0, 1, ole_variant(ole_calendar(2001, 2, 3, 4, 5, 6)),
         u"'2001-02-03 04:05:06'"},
        {"a date into a timestamp column", VT_DATE, 0, 0, ole_variant(ole_calendar(2001, 2, 3)),
         u"'2001-02-03 00:00:00'"},
        {"time without the zero date", VT_DATE, 0, 3, ole_variant(u"10:20:30"), u"'10:20:30'"},
        {"time alone into a timestamp column on Access's day zero", VT_DATE, 0, 1,
         ole_variant(u"10:20:30"), u"'1899-12-30 10:20:30'"},
        {"not a date", VT_DATE, 0, 1, ole_variant(u"Date()"), u""},
        {"text", VT_BSTR, 10, 0, ole_variant(u"abc"), u"'abc'"},
        {"text with an apostrophe", VT_BSTR, 10, 0, ole_variant(u"it's"), u"'it''s'"},
        {"text longer than the column", VT_BSTR, 3, 0, ole_variant(u"abcdef"), u"'abc'"},
        {"empty text", VT_BSTR, 10, 0, ole_variant(u""), u""},
        {"GUID", VT_BSTR, 60, 0,
         ole_variant(u"guid={12345678-1234-1234-1234-123456789ABC} more text"),
         u"'{12345678-1234-1234-1234-123456789ABC}'"},
        {"GUID text with an apostrophe", VT_BSTR, 60, 0,
         ole_variant(u"guid={1234'678-1234-1234-1234-123456789ABC} more text"),
         u"'{1234''678-1234-1234-1234-123456789ABC}'"},
        {"boolean true", VT_BOOL, 0, 0, ole_variant(true), u"'1'"},
        {"boolean -1", VT_BOOL, 0, 0, ole_variant(u"-1"), u"'1'"},
        {"boolean false", VT_BOOL, 0, 0, ole_variant(false), u"'0'"},
        {"boolean that is no number", VT_BOOL, 0, 0, ole_variant(u"abc"), u"'0'"},
        {"binary", VT_BLOB, 10, 0, ole_variant(u"0x00"), u""},
    };
    for (const default_case& c : cases) {
        const t_ftd field(c.size, u"C", c.vartype, false, false, c.def_value, c.type_detail);
        EXPECT_EQ(tk_utf16_to_utf8(make_db2_def_val(&field)), tk_utf16_to_utf8(c.expected))
            << c.label;
    }
}

TEST(db2_make_def_val, traces_an_empty_default_and_refuses_a_missing_field) {
    const trace_capture trace;
    const t_ftd field(10, u"C", VT_I4, false, false);
    EXPECT_EQ(make_db2_def_val(&field), u"");
    EXPECT_TRUE(trace.has_line("Got empty def value"));
    EXPECT_THROW(make_db2_def_val(nullptr), tk_mail_assertion);
}

TEST(db2_to_db2_str, quotes_texts_and_prints_dates_by_the_column_kind) {
    EXPECT_EQ(to_db2_str(u"", VT_BSTR, 1), u"''");
    EXPECT_EQ(to_db2_str(u"O'Brien", VT_BSTR, 1), u"'O''Brien'");
    EXPECT_EQ(to_db2_str(u"2001-02-03 10:20:30", VT_DATE, 2), u"'2001-02-03'");
    EXPECT_EQ(to_db2_str(u"2001-02-03 10:20:30", VT_DATE, 1), u"'2001-02-03 10:20:30'");
    const trace_capture trace(2);
    EXPECT_EQ(to_db2_str(u"2001-02-03 10:20:30", VT_DATE, 3), u"'10:20:30'");
    EXPECT_TRUE(trace.has_line("Null date has been found"));
    EXPECT_EQ(to_db2_str(u"no date at all", VT_DATE, 1), u"");
}

}  // namespace
