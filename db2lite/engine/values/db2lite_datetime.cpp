// Reading DB2's date and time strings, checking their ranges, and writing the stored forms.
#include "engine/values/db2lite_datetime.h"

#include <sys/time.h>

#include <ctime>

namespace db2lite_datetime {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads 1..max_digits digits at `pos`; false when none.
bool read_number(std::string_view text, std::size_t& pos, int max_digits, int& out) {
    int digits = 0;
    int value = 0;
    while (pos < text.size() && is_digit(text[pos]) && digits < max_digits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    out = value;
    return digits > 0;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// "y-m-d", "m/d/y" or "d.m.y" at `pos`.
bool read_date(std::string_view text, std::size_t& pos, value& out) {
    int a = 0;
    int b = 0;
    int c = 0;
    const std::size_t start = pos;
    if (!read_number(text, pos, 4, a) || pos >= text.size()) {
        return false;
    }
    const char separator = text[pos];
    if (separator != '-' && separator != '/' && separator != '.') {
        return false;
    }
    // The USA (m/d/y) and EUR (d.m.y) forms begin with a month or a day of two digits.
    if (separator != '-' && pos - start > 2) {
        return false;
    }
    ++pos;
    if (!read_number(text, pos, 2, b) || !expect(text, pos, separator)) {
        return false;
    }
    if (!read_number(text, pos, 4, c)) {
        return false;
    }
    if (separator == '-') {
        out.year = a;
        out.month = b;
        out.day = c;
    } else if (separator == '/') {
        out.month = a;
        out.day = b;
        out.year = c;
    } else {
        out.day = a;
        out.month = b;
        out.year = c;
    }
    return true;
}

// "h:m[:s]", "h.m[.s]" or "h:m AM|PM" at `pos`; `allow_usa` for the AM/PM form.
bool read_time(std::string_view text, std::size_t& pos, value& out, bool allow_usa) {
    int h = 0;
    int m = 0;
    int s = 0;
    if (!read_number(text, pos, 2, h) || pos >= text.size()) {
        return false;
    }
    const char separator = text[pos];
    if (separator != ':' && separator != '.') {
        return false;
    }
    ++pos;
    if (!read_number(text, pos, 2, m)) {
        return false;
    }
    if (pos < text.size() && text[pos] == separator) {
        ++pos;
        if (!read_number(text, pos, 2, s)) {
            return false;
        }
    }
    bool usa_hour_out_of_range = false;
    if (allow_usa && separator == ':' && pos < text.size()) {
        std::size_t p = pos;
        while (p < text.size() && text[p] == ' ') {
            ++p;
        }
        if (p + 2 == text.size()) {
            const char a = static_cast<char>(text[p] & ~0x20);
            const char mm = static_cast<char>(text[p + 1] & ~0x20);
            if ((a == 'A' || a == 'P') && mm == 'M') {
                if (h < 1 || h > 12) {
                    usa_hour_out_of_range = true;
                } else {
                    h = h % 12 + (a == 'P' ? 12 : 0);
                }
                pos = text.size();
            }
        }
    }
    out.hour = usa_hour_out_of_range ? 99 : h;  // 99 fails the range check
    out.minute = m;
    out.second = s;
    return true;
}

bool read_fraction(std::string_view text, std::size_t& pos, value& out) {
    std::uint64_t picos = 0;
    int digits = 0;
    while (pos < text.size() && is_digit(text[pos])) {
        if (digits >= 12) {
            return false;
        }
        picos = picos * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        ++digits;
        ++pos;
    }
    for (int i = digits; i < 12; ++i) {
        picos *= 10;
    }
    out.picoseconds = picos;
    return true;
}

void put2(char* p, int v) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
}

// "yyyy-mm-dd" at p.
void put_date(char* p, const value& v) {
    put2(p, v.year / 100);
    put2(p + 2, v.year % 100);
    p[4] = '-';
    put2(p + 5, v.month);
    p[7] = '-';
    put2(p + 8, v.day);
}

// "hh:mm:ss" at p.
void put_time(char* p, const value& v) {
    put2(p, v.hour);
    p[2] = ':';
    put2(p + 3, v.minute);
    p[5] = ':';
    put2(p + 6, v.second);
}

}  // namespace

bool valid_date(int year, int month, int day) {
    static constexpr int days_in_month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    int limit = days_in_month[month - 1];
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) {
        limit = 29;
    }
    return day <= limit;
}

bool valid_time(int hour, int minute, int second) {
    if (hour == 24) {
        return minute == 0 && second == 0;
    }
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

outcome parse_date(std::string_view text, value& out) {
    out = value{};
    text = trim(text);
    std::size_t pos = 0;
    if (!read_date(text, pos, out) || pos != text.size()) {
        return outcome::syntax;
    }
    return valid_date(out.year, out.month, out.day) ? outcome::ok : outcome::range;
}

outcome parse_time(std::string_view text, value& out) {
    out = value{};
    text = trim(text);
    std::size_t pos = 0;
    if (!read_time(text, pos, out, true) || pos != text.size()) {
        return outcome::syntax;
    }
    return valid_time(out.hour, out.minute, out.second) ? outcome::ok : outcome::range;
}

outcome parse_timestamp(std::string_view text, value& out) {
    out = value{};
    text = trim(text);
    std::size_t pos = 0;
    if (!read_date(text, pos, out)) {
        return outcome::syntax;
    }
    if (pos < text.size()) {
        const char separator = text[pos];
        if (separator != '-' && separator != ' ' && separator != 'T') {
            return outcome::syntax;
        }
        ++pos;
        if (!read_time(text, pos, out, false)) {
            return outcome::syntax;
        }
        if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
            ++pos;
            if (!read_fraction(text, pos, out)) {
                return outcome::syntax;
            }
        }
        if (pos != text.size()) {
            return outcome::syntax;
        }
    }
    if (!valid_date(out.year, out.month, out.day) ||
        !valid_time(out.hour, out.minute, out.second) || (out.hour == 24 && out.picoseconds != 0)) {
        return outcome::range;
    }
    return outcome::ok;
}

void format_date(const value& v, std::string& out) {
    out.resize(10);
    put_date(out.data(), v);
}

void format_time(const value& v, std::string& out) {
    out.resize(8);
    put_time(out.data(), v);
}

void format_timestamp(const value& v, int fraction_digits, std::string& out) {
    out.resize(static_cast<std::size_t>(19 + (fraction_digits > 0 ? fraction_digits + 1 : 0)));
    char* p = out.data();
    put_date(p, v);
    p[10] = ' ';
    put_time(p + 11, v);
    if (fraction_digits > 0) {
        p[19] = '.';
        std::uint64_t picos = v.picoseconds;
        char digits[12];
        for (int i = 11; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + picos % 10);
            picos /= 10;
        }
        for (int i = 0; i < fraction_digits; ++i) {
            p[20 + i] = digits[i];
        }
    }
}

value now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    const std::time_t seconds = tv.tv_sec;
    localtime_r(&seconds, &local);
    value v;
    v.year = local.tm_year + 1900;
    v.month = local.tm_mon + 1;
    v.day = local.tm_mday;
    v.hour = local.tm_hour;
    v.minute = local.tm_min;
    v.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    v.picoseconds = static_cast<std::uint64_t>(tv.tv_usec) * 1000000ULL;
    return v;
}

}  // namespace db2lite_datetime
