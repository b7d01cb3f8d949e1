#include <cmath>
#include <cstdint>

#include "ole/ole_date.h"
#include "tk/tk_civil_date.h"

namespace {

constexpr std::int64_t kEpoch = tk_days_from_civil(1899, 12, 30);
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
        tk_days_from_civil(value.wYear, value.wMonth, 1) + value.wDay - 1 - kEpoch;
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
    const tk_civil_date civil = tk_civil_from_days(days + kEpoch);
    if (civil.year < 100 || civil.year > 9999) {
        return false;
    }
    value.wYear = static_cast<std::uint16_t>(civil.year);
    value.wMonth = static_cast<std::uint16_t>(civil.month);
    value.wDay = static_cast<std::uint16_t>(civil.day);
    // 1970-01-01 was a Thursday; Sunday is 0.
    const std::int64_t weekday = ((days + kEpoch) % 7 + 7 + 4) % 7;
    value.wDayOfWeek = static_cast<std::uint16_t>(weekday);
    value.wHour = static_cast<std::uint16_t>(milliseconds / 3600000);
    value.wMinute = static_cast<std::uint16_t>(milliseconds / 60000 % 60);
    value.wSecond = static_cast<std::uint16_t>(milliseconds / 1000 % 60);
    value.wMilliseconds = static_cast<std::uint16_t>(milliseconds % 1000);
    return true;
}
