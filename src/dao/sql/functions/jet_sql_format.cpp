#include "dao/sql/functions/jet_sql_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "dao/sql/common/jet_sql_convert.h"
#include "dao/sql/common/jet_sql_date.h"

namespace {

using text = std::u16string;

constexpr std::array<std::u16string_view, 12> month_names = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr std::array<std::u16string_view, 7> day_names = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

char16_t lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool equals_ignoring_case(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool starts_ignoring_case(std::u16string_view text, size_t at, std::u16string_view prefix) {
    return text.size() - at >= prefix.size() &&
           equals_ignoring_case(text.substr(at, prefix.size()), prefix);
}

void append_padded(text& out, long long value, int width) {
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%0*lld", width, value);
    for (int i = 0; i < length; ++i) {
        out += static_cast<char16_t>(buffer[i]);
    }
}

// Splits a format into its sections at ; outside quotes and escapes.
std::vector<std::u16string_view> sections(std::u16string_view format) {
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'\\') {
            ++i;
        } else if (!quoted && c == u';') {
            parts.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(format.substr(start));
    return parts;
}

// ---- dates ---------------------------------------------------------------------------

bool has_date_tokens(std::u16string_view format) {
    bool quoted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = lower(format[i]);
        if (format[i] == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\') {
            ++i;
        } else if (c == u'0' || c == u'#' || c == u'@' || c == u'&') {
            return false;
        } else if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u'n' || c == u's' ||
                   c == u'q' || c == u'w' || c == u'c' || c == u't') {
            return true;
        }
    }
    return false;
}

text format_date(double date, std::u16string_view format, int first_day, int first_week);

// Access's named date formats, by the patterns they stand for.
struct named_date_format {
    std::u16string_view name;
    std::u16string_view pattern;
};

constexpr named_date_format named_date_formats[] = {
    {u"Long Date", u"dddd, mmmm d, yyyy"}, {u"Medium Date", u"dd-mmm-yy"},
    {u"Short Date", u"m/d/yyyy"},          {u"Long Time", u"h:nn:ss AM/PM"},
    {u"Medium Time", u"hh:nn AM/PM"},      {u"Short Time", u"hh:nn"},
};

text named_date(double date, std::u16string_view name, int first_day, int first_week, bool& found) {
    found = true;
    if (equals_ignoring_case(name, u"General Date")) {
        return jet_sql_date_text(date);
    }
    for (const named_date_format& named : named_date_formats) {
        if (equals_ignoring_case(name, named.name)) {
            return format_date(date, named.pattern, first_day, first_week);
        }
    }
    found = false;
    return {};
}

text format_date(double date, std::u16string_view format, int first_day, int first_week) {
    const jet_sql_datetime parts = jet_sql_date_parts(date, true);
    // A 12-hour clock when the format shows AM/PM.
    bool twelve_hour = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (starts_ignoring_case(format, i, u"am/pm") || starts_ignoring_case(format, i, u"a/p") ||
            starts_ignoring_case(format, i, u"ampm")) {
            twelve_hour = true;
        }
    }
    text out;
    bool after_hour = false;  // an m right after an hour means minutes
    size_t i = 0;
    while (i < format.size()) {
        const char16_t c = format[i];
        const char16_t lc = lower(c);
        size_t run = 1;
        while (i + run < format.size() && lower(format[i + run]) == lc) {
            ++run;
        }
        if (c == u'"') {
            const size_t close = format.find(u'"', i + 1);
            const size_t end = close == std::u16string_view::npos ? format.size() : close;
            out += format.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < format.size()) {
                out += format[i + 1];
            }
            i += 2;
            continue;
        }
        if (starts_ignoring_case(format, i, u"am/pm")) {
            const bool upper = format[i] == u'A';
            out += parts.hour < 12 ? (upper ? u"AM" : u"am") : (upper ? u"PM" : u"pm");
            i += 5;
            continue;
        }
        if (starts_ignoring_case(format, i, u"a/p")) {
            const bool upper = format[i] == u'A';
            out += parts.hour < 12 ? (upper ? u"A" : u"a") : (upper ? u"P" : u"p");
            i += 3;
            continue;
        }
        if (starts_ignoring_case(format, i, u"ampm")) {
            out += parts.hour < 12 ? u"AM" : u"PM";
            i += 4;
            continue;
        }
        switch (lc) {
            case u'd':
                if (run == 1) {
                    append_padded(out, parts.day, 1);
                } else if (run == 2) {
                    append_padded(out, parts.day, 2);
                } else if (run == 3 || run == 4) {
                    const auto name = day_names[static_cast<size_t>(jet_sql_weekday(date, 1) - 1)];
                    out += run == 3 ? name.substr(0, 3) : name;
                } else if (run == 5) {
                    out += format_date(date, u"m/d/yyyy", first_day, first_week);
                } else {
                    out += format_date(date, u"dddd, mmmm d, yyyy", first_day, first_week);
                }
                after_hour = false;
                break;
            case u'm': {
                // m after an hour, or before seconds, is the minute.
                size_t next = i + run;
                while (next < format.size() && (format[next] == u':' || format[next] == u' ')) {
                    ++next;
                }
                const bool minutes =
                    run <= 2 &&
                    (after_hour || (next < format.size() && lower(format[next]) == u's'));
                if (minutes) {
                    append_padded(out, parts.minute, static_cast<int>(run));
                } else if (run <= 2) {
                    append_padded(out, parts.month, static_cast<int>(run));
                } else {
                    const auto name = month_names[static_cast<size_t>(parts.month - 1)];
                    out += run == 3 ? name.substr(0, 3) : name;
                }
                after_hour = false;
                break;
            }
            case u'y':
                if (run == 1) {
                    append_padded(out, jet_sql_date_part(u"y", date, first_day, first_week), 1);
                } else if (run == 2) {
                    append_padded(out, parts.year % 100, 2);
                } else {
                    append_padded(out, parts.year, 4);
                }
                after_hour = false;
                break;
            case u'h': {
                int hour = parts.hour;
                if (twelve_hour) {
                    hour = hour % 12 == 0 ? 12 : hour % 12;
                }
                append_padded(out, hour, run >= 2 ? 2 : 1);
                after_hour = true;
                break;
            }
            case u'n':
                append_padded(out, parts.minute, run >= 2 ? 2 : 1);
                after_hour = false;
                break;
            case u's':
                append_padded(out, parts.second, run >= 2 ? 2 : 1);
                after_hour = false;
                break;
            case u'q':
                append_padded(out, (parts.month - 1) / 3 + 1, 1);
                break;
            case u'w':
                if (run == 1) {
                    append_padded(out, jet_sql_weekday(date, first_day), 1);
                } else {
                    append_padded(out, jet_sql_week_of_year(date, first_day, first_week), 1);
                }
                break;
            case u'c':
                out += jet_sql_date_text(date);
                break;
            case u't':
                if (run == 5) {
                    out += format_date(date, u"h:nn:ss AM/PM", first_day, first_week);
                } else {
                    out += format.substr(i, run);
                }
                break;
            default:
                out += format.substr(i, run);
                if (c != u':' && c != u' ') {
                    after_hour = after_hour && c == u':';
                }
                break;
        }
        i += run;
    }
    return out;
}

// ---- numbers -------------------------------------------------------------------------

// Rounds half away from zero to the given decimals, as Format does, on the value's 15
// significant digits (so 1.005 shows as 1.01, as Access shows it), and gives the digits
// before and after the point; no integer digits when the integer part is 0.
void fixed_digits(double value, int decimals, text& integer, text& fraction) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    std::string digits;
    const char* p = buffer;
    for (; *p != '\0' && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            digits += *p;
        }
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    const int keep = exponent + 1 + decimals;  // significant digits to keep
    std::string units;                         // the value in units of 10^-decimals
    if (keep > 0) {
        units = digits.substr(0, static_cast<size_t>(std::min(keep, 15)));
        while (units.size() < static_cast<size_t>(keep)) {
            units += '0';
        }
    }
    if (keep >= 0 && keep < 15 && digits[static_cast<size_t>(keep)] >= '5') {
        size_t at = units.size();
        while (at > 0 && units[at - 1] == '9') {
            units[--at] = '0';
        }
        if (at == 0) {
            units.insert(units.begin(), '1');
        } else {
            ++units[at - 1];
        }
    }
    while (units.size() <= static_cast<size_t>(decimals)) {
        units.insert(units.begin(), '0');
    }
    const size_t split = units.size() - static_cast<size_t>(decimals);
    size_t first = 0;
    while (first < split && units[first] == '0') {
        ++first;
    }
    integer.assign(units.begin() + static_cast<std::ptrdiff_t>(first),
                   units.begin() + static_cast<std::ptrdiff_t>(split));
    fraction.assign(units.begin() + static_cast<std::ptrdiff_t>(split), units.end());
}

struct number_pattern {
    int integer_zeros = 0;    // 0 before the point
    int integer_places = 0;   // 0 and # before the point
    int fraction_zeros = 0;   // 0 after the point
    int fraction_places = 0;  // 0 and # after the point
    bool point = false;
    bool thousands = false;
    bool percent = false;
    bool scientific = false;
    bool exponent_plus = false;
    int exponent_zeros = 0;
};

number_pattern analyse(std::u16string_view section) {
    number_pattern p;
    bool quoted = false;
    bool in_exponent = false;
    for (size_t i = 0; i < section.size(); ++i) {
        const char16_t c = section[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            continue;
        }
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (in_exponent) {
            if (c == u'0' || c == u'#') {
                ++p.exponent_zeros;
            }
            continue;
        }
        if ((c == u'E' || c == u'e') && i + 1 < section.size() &&
            (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            p.scientific = true;
            p.exponent_plus = section[i + 1] == u'+';
            in_exponent = true;
            ++i;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (p.point) {
                ++p.fraction_places;
                if (c == u'0') {
                    p.fraction_zeros = p.fraction_places;
                }
            } else {
                ++p.integer_places;
                if (c == u'0' || p.integer_zeros > 0) {
                    p.integer_zeros += c == u'0' ? 1 : 0;
                }
            }
        } else if (c == u'.') {
            p.point = true;
        } else if (c == u',' && !p.point && p.integer_places > 0) {
            p.thousands = true;
        } else if (c == u'%') {
            p.percent = true;
        }
    }
    return p;
}

void group_thousands(text& digits) {
    text grouped;
    const size_t length = digits.size();
    for (size_t i = 0; i < length; ++i) {
        grouped += digits[i];
        const size_t left = length - i - 1;
        if (left > 0 && left % 3 == 0) {
            grouped += u',';
        }
    }
    digits = grouped;
}

text format_number_section(double value, std::u16string_view section, bool with_sign) {
    const number_pattern p = analyse(section);
    if (p.percent) {
        value *= 100;
    }
    text integer;
    text fraction;
    text exponent;
    if (p.scientific) {
        int power = 0;
        double mantissa = std::fabs(value);
        if (mantissa != 0) {
            power = static_cast<int>(std::floor(std::log10(mantissa)));
            const int shift = std::max(p.integer_places, 1) - 1;
            power -= shift;
            mantissa /= std::pow(10.0, power);
            fixed_digits(mantissa, p.fraction_places, integer, fraction);
            if (integer.size() > static_cast<size_t>(shift + 1)) {
                ++power;
                mantissa /= 10;
                fixed_digits(mantissa, p.fraction_places, integer, fraction);
            }
        } else {
            fixed_digits(0, p.fraction_places, integer, fraction);
        }
        if (power < 0) {
            exponent = u"-";
        } else if (p.exponent_plus) {
            exponent = u"+";
        }
        text digits;
        append_padded(digits, std::abs(power), std::max(p.exponent_zeros, 1));
        exponent += digits;
    } else {
        fixed_digits(value, p.fraction_places, integer, fraction);
    }
    while (integer.size() < static_cast<size_t>(p.integer_zeros)) {
        integer.insert(integer.begin(), u'0');
    }
    // Optional fraction digits (#) are dropped when they are trailing zeros.
    while (fraction.size() > static_cast<size_t>(p.fraction_zeros) && !fraction.empty() &&
           fraction.back() == u'0') {
        fraction.pop_back();
    }
    if (p.thousands) {
        group_thousands(integer);
    }
    const bool negative = with_sign && value < 0 &&
                          (integer.find_first_not_of(u"0,") != text::npos ||
                           fraction.find_first_not_of(u'0') != text::npos);
    // Lay the digits into the pattern: the first integer placeholder takes every digit
    // beyond the pattern's own.
    text out;
    if (negative) {
        out += u'-';
    }
    bool quoted = false;
    bool integer_done = false;
    bool in_fraction = false;
    bool in_exponent = false;
    size_t fraction_at = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        const char16_t c = section[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            out += c;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < section.size()) {
                out += section[++i];
            }
            continue;
        }
        if (in_exponent) {
            if (c == u'0' || c == u'#') {
                if (!exponent.empty()) {
                    out += exponent;
                    exponent.clear();
                }
            } else {
                out += c;
            }
            continue;
        }
        if ((c == u'E' || c == u'e') && i + 1 < section.size() &&
            (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            out += c;
            ++i;
            in_exponent = true;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (!in_fraction) {
                if (!integer_done) {
                    out += integer;
                    integer_done = true;
                }
            } else {
                if (fraction_at < fraction.size()) {
                    out += fraction[fraction_at];
                }
                ++fraction_at;
            }
            continue;
        }
        if (c == u'.') {
            if (!integer_done) {
                out += integer;
                integer_done = true;
            }
            in_fraction = true;
            out += u'.';
            continue;
        }
        if (c == u',') {
            continue;
        }
        out += c;
    }
    if (!integer_done && !in_fraction && p.integer_places == 0 && p.fraction_places == 0 &&
        section.empty()) {
        out += integer;
    }
    return out;
}

text format_text(std::u16string_view value, std::u16string_view section) {
    bool to_upper = false;
    bool to_lower = false;
    bool left_to_right = false;
    size_t placeholders = 0;
    for (char16_t c : section) {
        if (c == u'@' || c == u'&') {
            ++placeholders;
        } else if (c == u'>') {
            to_upper = true;
        } else if (c == u'<') {
            to_lower = true;
        } else if (c == u'!') {
            left_to_right = true;
        }
    }
    text source(value);
    for (auto& c : source) {
        if (to_upper) {
            c = static_cast<char16_t>(u_toupper(c));
        } else if (to_lower) {
            c = static_cast<char16_t>(u_tolower(c));
        }
    }
    if (placeholders == 0) {
        text out;
        for (char16_t c : section) {
            if (c != u'>' && c != u'<' && c != u'!') {
                out += c;
            }
        }
        return source + out;
    }
    // Placeholders fill from the right unless ! says otherwise; extra characters go first.
    text out;
    size_t next = 0;
    const size_t extra = source.size() > placeholders ? source.size() - placeholders : 0;
    const size_t missing = placeholders > source.size() ? placeholders - source.size() : 0;
    size_t seen = 0;
    for (char16_t c : section) {
        if (c == u'@' || c == u'&') {
            const bool empty_slot = left_to_right ? (seen >= source.size()) : (seen < missing);
            if (seen == 0 && !left_to_right) {
                out += source.substr(0, extra);
                next = extra;
            }
            if (empty_slot) {
                if (c == u'@') {
                    out += u' ';
                }
            } else if (next < source.size()) {
                out += source[next++];
            }
            ++seen;
        } else if (c != u'>' && c != u'<' && c != u'!') {
            out += c;
        }
    }
    if (left_to_right && next < source.size()) {
        out += source.substr(next);
    }
    return out;
}

std::optional<text> named_number(double value, std::u16string_view name) {
    if (equals_ignoring_case(name, u"General Number")) {
        return jet_sql_number_text(value);
    }
    if (equals_ignoring_case(name, u"Currency")) {
        return format_number_section(std::fabs(value), value < 0 ? u"($#,##0.00)" : u"$#,##0.00",
                                     false);
    }
    if (equals_ignoring_case(name, u"Fixed")) {
        return format_number_section(value, u"0.00", true);
    }
    if (equals_ignoring_case(name, u"Standard")) {
        return format_number_section(value, u"#,##0.00", true);
    }
    if (equals_ignoring_case(name, u"Percent")) {
        return format_number_section(value, u"0.00%", true);
    }
    if (equals_ignoring_case(name, u"Scientific")) {
        return format_number_section(value, u"0.00E+00", true);
    }
    if (equals_ignoring_case(name, u"Yes/No")) {
        return text(value != 0 ? u"Yes" : u"No");
    }
    if (equals_ignoring_case(name, u"True/False")) {
        return text(value != 0 ? u"True" : u"False");
    }
    if (equals_ignoring_case(name, u"On/Off")) {
        return text(value != 0 ? u"On" : u"Off");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::u16string> jet_sql_format(const jet_sql_format_value& value,
                                             std::u16string_view format, int first_day,
                                             int first_week) {
    const auto parts = sections(format);
    if (value.kind == jet_sql_format_value::null_value) {
        if (parts.size() >= 4) {
            return format_text(u"", parts[3]);
        }
        return std::nullopt;
    }
    if (format.empty()) {
        switch (value.kind) {
            case jet_sql_format_value::date_value:
                return jet_sql_date_text(value.number);
            case jet_sql_format_value::number_value:
                return jet_sql_number_text(value.number);
            default:
                return text(value.text);
        }
    }
    double number = value.number;
    bool is_date = value.kind == jet_sql_format_value::date_value;
    if (value.kind == jet_sql_format_value::text_value) {
        // Text is formatted as a number or a date when it reads as one.
        if (auto read = jet_sql_parse_number(value.text)) {
            number = *read;
        } else if (auto date = jet_sql_parse_date(value.text); date && has_date_tokens(format)) {
            number = *date;
            is_date = true;
        } else {
            return format_text(value.text, parts[0]);
        }
    }
    bool found = false;
    text named = named_date(number, format, first_day, first_week, found);
    if (found) {
        return named;
    }
    if (auto named_value = named_number(number, format)) {
        return named_value;
    }
    if ((is_date || value.kind == jet_sql_format_value::number_value) &&
        has_date_tokens(parts[0])) {
        if (!jet_sql_date_in_range(number)) {
            return jet_sql_number_text(number);
        }
        return format_date(number, parts[0], first_day, first_week);
    }
    std::u16string_view section = parts[0];
    bool with_sign = true;
    if (number < 0 && parts.size() >= 2 && !parts[1].empty()) {
        section = parts[1];
        with_sign = false;
        number = -number;
    } else if (number == 0 && parts.size() >= 3 && !parts[2].empty()) {
        section = parts[2];
    }
    return format_number_section(number, section, with_sign);
}
