#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Access date numbers: days since 1899-12-30, the time of day in the fraction, which counts
// forward from midnight also before 1899-12-30 (1899-12-29 06:00 is -1.25). Dates go from
// 0100-01-01 to 9999-12-31 as in Access.
struct jet_sql_datetime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

inline constexpr double jet_sql_min_date = -657434.0;                    // 0100-01-01
inline constexpr double jet_sql_max_date = 2958465.0 + 86399.0 / 86400;  // 9999-12-31 23:59:59

// Days from 1899-12-30 to the given day of the proleptic Gregorian calendar.
std::int64_t jet_sql_day_number(std::int64_t year, int month, int day);
void jet_sql_civil_day(std::int64_t day_number, int& year, int& month, int& day);
int jet_sql_days_in_month(int year, int month);

double jet_sql_date_value(const jet_sql_datetime& parts);
// Milliseconds are kept, or rounded into the seconds when Access shows the value.
jet_sql_datetime jet_sql_date_parts(double date, bool round_to_seconds = false);
bool jet_sql_date_in_range(double date);
// The calendar day (days from 1899-12-30) and the seconds into it.
std::int64_t jet_sql_date_day(double date);
double jet_sql_date_seconds(double date);

// Text to date as Access reads a date literal or CDate text with US settings: month
// before day, ISO year-month-day, month names, times with AM/PM; two-digit years
// 00-29 are 20xx and 30-99 19xx. No value when the text is no date.
std::optional<double> jet_sql_parse_date(std::u16string_view text);

// The General Date text with US settings: "1/2/2003", "1/2/2003 10:20:30 AM", "10:20:30 AM".
std::u16string jet_sql_date_text(double date);

// Weekday 1..7 counted from first_day (1 Sunday .. 7 Saturday).
int jet_sql_weekday(double date, int first_day);
// Week of the year for DatePart("ww"): first_week 1 the week of January 1, 2 the first
// week with four days, 3 the first full week.
int jet_sql_week_of_year(double date, int first_day, int first_week);

// DateSerial and TimeSerial: parts out of range carry into the next larger unit.
double jet_sql_date_serial(double year, double month, double day);
double jet_sql_time_serial(double hour, double minute, double second);

// DateAdd, DateDiff, DatePart by their interval texts ("yyyy", "q", "m", "y", "d", "w",
// "ww", "h", "n", "s"); an unknown interval or a result outside the dates Access knows
// raises jet_sql_error 5.
double jet_sql_date_add(std::u16string_view interval, double number, double date);
std::int64_t jet_sql_date_diff(std::u16string_view interval, double date1, double date2,
                               int first_day, int first_week);
std::int64_t jet_sql_date_part(std::u16string_view interval, double date, int first_day,
                               int first_week);

// Now(), local time, to the second as Access gives it.
double jet_sql_now();
