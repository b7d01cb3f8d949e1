#include <cmath>
#include <cstdint>

#include "ole/ole_date.h"

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil-days algorithm).
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto year_of_era = static_cast<unsigned>(year - era * 400);
    const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

void civil_from_days(std::int64_t days, int& year, unsigned& month, unsigned& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto day_of_era = static_cast<unsigned>(days - era * 146097);
    const unsigned year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned mp = (5 * day_of_year + 2) / 153;
    day = day_of_year - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2));
}

const std::int64_t kEpoch = days_from_civil(1899, 12, 30);
constexpr double kFirstDay = -657434.0;  // 0100-01-01
constexpr double kLastDay = 2958466.0;   // 10000-01-01, excluded
constexpr std::int64_t kMillisecondsPerDay = 86400000;

}  // namespace

bool ole_systemtime_to_date_number(const SYSTEMTIME& value, double& date_number) {
    if (value.wYear < 100 || value.wYear > 9999 || value.wMonth < 1 || value.wMonth > 12 ||
        value.wDay < 1 || value.wDay > 31) {
        return false;
    }
    // A day past the month's end rolls into the next month, as the platform does.
    const std::int64_t days =
        days_from_civil(value.wYear, value.wMonth, 1) + value.wDay - 1 - kEpoch;
    const double time = (static_cast<double>(value.wHour) * 3600.0 + value.wMinute * 60.0 +
                         value.wSecond + value.wMilliseconds / 1000.0) /
                        86400.0;
    date_number = days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
    return true;
}

bool ole_date_number_to_systemtime(double date_number, SYSTEMTIME& value) {
    if (!(date_number >= kFirstDay && date_number < kLastDay)) {
        return false;
    }
    double whole = 0;
    const double fraction = std::fabs(std::modf(date_number, &whole));
    std::int64_t days = static_cast<std::int64_t>(whole);
    std::int64_t milliseconds = std::llround(fraction * static_cast<double>(kMillisecondsPerDay));
    if (milliseconds >= kMillisecondsPerDay) {
        // Rounding reached midnight: the time belongs to the next calendar day.
        milliseconds -= kMillisecondsPerDay;
        ++days;
    }
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civil_from_days(days + kEpoch, year, month, day);
    if (year < 100 || year > 9999) {
        return false;
    }
    value.wYear = static_cast<std::uint16_t>(year);
    value.wMonth = static_cast<std::uint16_t>(month);
    value.wDay = static_cast<std::uint16_t>(day);
    // 1970-01-01 was a Thursday; Sunday is 0.
    const std::int64_t weekday = ((days + kEpoch) % 7 + 7 + 4) % 7;
    value.wDayOfWeek = static_cast<std::uint16_t>(weekday);
    value.wHour = static_cast<std::uint16_t>(milliseconds / 3600000);
    value.wMinute = static_cast<std::uint16_t>(milliseconds / 60000 % 60);
    value.wSecond = static_cast<std::uint16_t>(milliseconds / 1000 % 60);
    value.wMilliseconds = static_cast<std::uint16_t>(milliseconds % 1000);
    return true;
}
