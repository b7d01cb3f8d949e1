#pragma once

#include <cstdint>

#include "ole/ole_types.h"

// A calendar moment, as a date value holds it.
inline SYSTEMTIME support_calendar(int year, int month, int day, int hour = 0, int minute = 0,
                                   int second = 0, int millisecond = 0) {
    SYSTEMTIME t{};
    t.wYear = static_cast<std::uint16_t>(year);
    t.wMonth = static_cast<std::uint16_t>(month);
    t.wDay = static_cast<std::uint16_t>(day);
    t.wHour = static_cast<std::uint16_t>(hour);
    t.wMinute = static_cast<std::uint16_t>(minute);
    t.wSecond = static_cast<std::uint16_t>(second);
    t.wMilliseconds = static_cast<std::uint16_t>(millisecond);
    return t;
}
