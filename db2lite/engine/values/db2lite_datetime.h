// DB2's dates, times and timestamps as text: parsing every form DB2 accepts and the one
// form db2lite stores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// DB2's date, time and timestamp values: their string representations (ISO, USA, EUR and
// JIS forms, DB2's "yyyy-mm-dd-hh.mm.ss.nnnnnn" and ODBC's "yyyy-mm-dd hh:mm:ss.nnnnnn"),
// their ranges, and the canonical text they are stored as: "yyyy-mm-dd", "hh:mm:ss",
// "yyyy-mm-dd hh:mm:ss.nnnnnn" (as many fraction digits as the column keeps). The stored
// forms sort in time order as plain text.
namespace db2lite_datetime {

struct value {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::uint64_t picoseconds = 0;  // fraction of the second, 12 digits
};

enum class outcome { ok, syntax, range };

outcome parse_date(std::string_view text, value& out);
outcome parse_time(std::string_view text, value& out);
// A date alone is midnight of that day, as DB2 accepts it.
outcome parse_timestamp(std::string_view text, value& out);

// Range checks of a value built from fields (ODBC date/time structures).
bool valid_date(int year, int month, int day);
bool valid_time(int hour, int minute, int second);

// Stored forms; `out` is replaced.
void format_date(const value& v, std::string& out);
void format_time(const value& v, std::string& out);
void format_timestamp(const value& v, int fraction_digits, std::string& out);

// The local time now, to the microsecond, for CURRENT DATE/TIME/TIMESTAMP.
value now();

}  // namespace db2lite_datetime
