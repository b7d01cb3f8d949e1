#include "ole/ole_date.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ole/ole_code_page.h"
#include "ole/ole_date_parser.h"
#include "tk/text/tk_string.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr const char* kSource = "ole_date";

bool all_zero(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    return a == 0 && b == 0 && c == 0;
}

}  // namespace

ole_date::ole_date(const SYSTEMTIME& value) : kind_(kind_datetime), calendar_(value) {
    TK_TRACE(1, "ole_date::ole_date(SYSTEMTIME)");
    calendar_.wDayOfWeek = 0;
    refine_type();
}

ole_date::ole_date(const std::string& text) {
    TK_TRACE(1, "ole_date::ole_date('%s')", text.c_str());
    parse(text);
}

ole_date::ole_date(const std::u16string& text) : ole_date(ole_narrow(text)) {}

void ole_date::parse(const std::string& text) {
    std::string buffer = tk_trim(text);
    TK_TRACE(1, "After tk_trim: %s", buffer.c_str());
    for (const char* marker : {"AM", "PM", "am", "pm"}) {
        const auto position = buffer.find(marker);
        if (position != std::string::npos) {
            buffer = tk_trim(std::string_view(buffer).substr(0, position));
            break;
        }
    }
    TK_TRACE(1, "Again buf1=%s", buffer.c_str());
    if (buffer.size() < 5) {
        TK_TRACE(2, "Invalid date/time format: '%s'", buffer.c_str());
        return;
    }
    import_from_string(buffer);
    if ((kind_ == kind_datetime || kind_ == kind_date) && calendar_.wDay > 31 &&
        calendar_.wYear < 32) {
        std::swap(calendar_.wYear, calendar_.wDay);
    }
    if ((text.find("PM") != std::string::npos || text.find("pm") != std::string::npos) &&
        calendar_.wHour < 12) {
        calendar_.wHour = static_cast<std::uint16_t>(calendar_.wHour + 12);
    }
}

bool ole_date::is_valid() const {
    TK_TRACE(1, "ole_date::is_valid");
    if (kind_ == kind_invalid) {
        return false;
    }
    if (all_zero(calendar_.wYear, calendar_.wMonth, calendar_.wDay)) {
        TK_TRACE(1, "DATETIME is a pute time");
    } else {
        if (calendar_.wMonth == 0 || calendar_.wMonth > 12) {
            TK_TRACE(1, "Invalid month");
            return false;
        }
        if (calendar_.wDay == 0 || calendar_.wYear == 0 ||
            (calendar_.wYear > 31 && calendar_.wDay > 31)) {
            TK_TRACE(1, "Invalid day and/or year");
            return false;
        }
    }
    if (calendar_.wHour <= 60 && calendar_.wMinute <= 60 && calendar_.wSecond <= 60) {
        return true;
    }
    TK_TRACE(1, "Invalid time");
    return false;
}

void ole_date::refine_type() {
    TK_TRACE(1, "ole_date::refine_type(%d,%d,%d,%d,%d,%d)", calendar_.wYear, calendar_.wMonth,
             calendar_.wDay, calendar_.wHour, calendar_.wMinute, calendar_.wSecond);
    if (all_zero(calendar_.wYear, calendar_.wMonth, calendar_.wDay)) {
        kind_ = kind_time;
    } else if (all_zero(calendar_.wHour, calendar_.wMinute, calendar_.wSecond) &&
               calendar_.wYear != 0 && calendar_.wMonth != 0 && calendar_.wDay != 0) {
        kind_ = kind_date;
    }
}

void ole_date::process_milliseconds(const char* seconds) {
    TK_TRACE(1, "ole_date::process_milliseconds");
    if (seconds == nullptr) {
        throw tk_mail_assertion(kSource, __LINE__);
    }
    TK_TRACE(1, "Got row sec: '%s'", seconds);
    const double value = std::atof(seconds);
    // The seconds field is 16 bits wide; a text beyond it has no meaning as a time.
    const double clamped = value < 0 ? 0 : (value > 65535 ? 65535 : value);
    calendar_.wSecond = static_cast<std::uint16_t>(clamped);
    TK_TRACE(1, "Got sec: %d", calendar_.wSecond);
    calendar_.wMilliseconds = static_cast<std::uint16_t>((clamped - calendar_.wSecond) * 1000);
    TK_TRACE(1, "Got msec: %d", calendar_.wMilliseconds);
    if (calendar_.wMilliseconds > 499) {
        ++calendar_.wSecond;
    }
    if (calendar_.wSecond > 59) {
        calendar_.wSecond = static_cast<std::uint16_t>(calendar_.wSecond - 60);
        ++calendar_.wMinute;
    }
    if (calendar_.wMinute > 59) {
        calendar_.wMinute = static_cast<std::uint16_t>(calendar_.wMinute - 60);
        ++calendar_.wHour;
    }
    if (calendar_.wHour > 23) {
        calendar_.wHour = static_cast<std::uint16_t>(calendar_.wHour - 24);
    }
    TK_TRACE(1, "After processing: %02d:%02d:%02d", calendar_.wHour, calendar_.wMinute,
             calendar_.wSecond);
}

void ole_date::import_from_string(const std::string& text) {
    TK_TRACE(1, "ole_date::import_from_string");
    const char* buffer = text.c_str();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    auto store = [this](int y, int mo, int d, int h, int mi, int s) {
        calendar_.wYear = static_cast<std::uint16_t>(y);
        calendar_.wMonth = static_cast<std::uint16_t>(mo);
        calendar_.wDay = static_cast<std::uint16_t>(d);
        calendar_.wHour = static_cast<std::uint16_t>(h);
        calendar_.wMinute = static_cast<std::uint16_t>(mi);
        calendar_.wSecond = static_cast<std::uint16_t>(s);
    };

    if (text.size() == 14) {
        TK_TRACE(1, "Trying timestamp format (1)...");
        if (std::sscanf(buffer, "%4d%02d%02d%02d%02d%02d", &year, &month, &day, &hour, &minute,
                        &second) == 6) {
            store(year, month, day, hour, minute, second);
            kind_ = kind_datetime;
            return;
        }
        calendar_ = SYSTEMTIME{};
    }
    if (text.size() == 8) {
        TK_TRACE(1, "Trying timestamp format (2)...");
        if (std::sscanf(buffer, "%4d%02d%02d", &year, &month, &day) == 3) {
            store(year, month, day, 0, 0, 0);
            kind_ = kind_date;
            return;
        }
        calendar_ = SYSTEMTIME{};
    }

    TK_TRACE(1, "Trying pure time format...");
    {
        short h = 0, m = 0;
        char seconds[256] = {0};
        if (text.size() < sizeof seconds &&
            std::sscanf(buffer, "%hd:%hd:%255s", &h, &m, seconds) == 3) {
            calendar_ = SYSTEMTIME{};
            calendar_.wHour = static_cast<std::uint16_t>(h);
            calendar_.wMinute = static_cast<std::uint16_t>(m);
            kind_ = kind_time;
            process_milliseconds(seconds);
            return;
        }
        calendar_ = SYSTEMTIME{};
    }

    SYSTEMTIME parsed{};
    if (ole_parse_us_date(text, parsed)) {
        TK_TRACE(1, "Got datetime using Microsoft API");
        calendar_ = parsed;
        calendar_.wDayOfWeek = 0;
        kind_ = kind_datetime;
        refine_type();
        return;
    }

    static const char* const patterns[] = {"%hd-%hd-%hd %hd:%hd:%255s", "%hd/%hd/%hd %hd:%hd:%255s",
                                           "%hd.%hd.%hd %hd:%hd:%255s"};
    if (text.size() < 256) {
        short y = 0, mo = 0, d = 0, h = 0, mi = 0;
        char seconds[256] = {0};
        for (int index = 0; index < 3; ++index) {
            TK_TRACE(1, "Trying datetime format #%d", index);
            const int items = std::sscanf(buffer, patterns[index], &y, &mo, &d, &h, &mi, seconds);
            // Fields read by a pattern stay in place when the next one is tried.
            store(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo),
                  static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(h),
                  static_cast<std::uint16_t>(mi), calendar_.wSecond);
            if (items == 3) {
                TK_TRACE(1, "Format #%d succeeded (3 items)", index);
                kind_ = kind_date;
                if (is_valid()) {
                    return;
                }
            } else if (items == 6) {
                TK_TRACE(1, "Format #%d succeeded (6 items)", index);
                kind_ = kind_datetime;
                if (is_valid()) {
                    process_milliseconds(seconds);
                    refine_type();
                    return;
                }
            }
        }
    }
    kind_ = kind_invalid;
    TK_TRACE(2, "Invalid date/time format: '%s'", buffer);
}

namespace {

// Zero-padded to at least `width` digits, as "%0Nd" does for a 16-bit field.
char* write_padded(char* out, unsigned value, int width) {
    char digits[8];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < width; ++i) {
        *out++ = '0';
    }
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

char* write_date(char* out, const SYSTEMTIME& calendar) {
    out = write_padded(out, calendar.wYear, 4);
    *out++ = '-';
    out = write_padded(out, calendar.wMonth, 2);
    *out++ = '-';
    return write_padded(out, calendar.wDay, 2);
}

char* write_time(char* out, const SYSTEMTIME& calendar) {
    out = write_padded(out, calendar.wHour, 2);
    *out++ = ':';
    out = write_padded(out, calendar.wMinute, 2);
    *out++ = ':';
    return write_padded(out, calendar.wSecond, 2);
}

}  // namespace

std::size_t ole_date::format(char* out) const {
    char* end = out;
    switch (kind_) {
        case kind_datetime:
            TK_TRACE(1, "printing datetime...");
            end = write_date(end, calendar_);
            if (!all_zero(calendar_.wHour, calendar_.wMinute, calendar_.wSecond)) {
                *end++ = ' ';
                end = write_time(end, calendar_);
            }
            break;
        case kind_date:
            TK_TRACE(1, "printing date...");
            end = write_date(end, calendar_);
            break;
        case kind_time: {
            TK_TRACE(1, "printing time...");
            static constexpr char zero_date[] = "0000-00-00 ";
            for (const char c : std::string_view(zero_date, sizeof zero_date - 1)) {
                *end++ = c;
            }
            end = write_time(end, calendar_);
            break;
        }
        default:
            break;
    }
    return static_cast<std::size_t>(end - out);
}

std::string ole_date::to_string() const {
    TK_TRACE(1, "ole_date::to_string");
    char buffer[format_capacity];
    return std::string(buffer, format(buffer));
}

std::u16string ole_date::to_wstring() const {
    TK_TRACE(1, "ole_date::to_wstring");
    char buffer[format_capacity];
    const std::size_t length = format(buffer);
    return std::u16string(buffer, buffer + length);
}
