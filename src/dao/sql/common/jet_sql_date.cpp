#include "dao/sql/common/jet_sql_date.h"

#include <array>
#include <cmath>
#include <ctime>
#include <vector>

#include "dao/sql/common/jet_sql_error.h"
#include "tk/tk_civil_date.h"

namespace {

// Access's day 0, 1899-12-30, as a day count from 1970-01-01.
constexpr std::int64_t epoch_days = tk_days_from_civil(1899, 12, 30);
constexpr std::int64_t milliseconds_per_day = 86400000;

bool is_leap(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

[[noreturn]] void invalid_argument() {
    throw jet_sql_error(jet_sql_error::invalid_procedure_call,
                        "Invalid procedure call or argument");
}

double checked(double date) {
    if (!jet_sql_date_in_range(date)) {
        invalid_argument();
    }
    return date;
}

char16_t fold_ascii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool equals_ascii(std::u16string_view text, std::string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (fold_ascii(text[i]) != static_cast<char16_t>(word[i])) {
            return false;
        }
    }
    return true;
}

std::u16string trim_interval(std::u16string_view interval) {
    std::u16string out;
    for (char16_t c : interval) {
        if (c != u' ') {
            out += fold_ascii(c);
        }
    }
    return out;
}

enum class interval_t {
    year,
    quarter,
    month,
    day_of_year,
    day,
    weekday,
    week,
    hour,
    minute,
    second
};

interval_t parse_interval(std::u16string_view text) {
    const std::u16string key = trim_interval(text);
    static const std::array<std::pair<std::u16string_view, interval_t>, 10> names = {{
        {u"yyyy", interval_t::year},
        {u"q", interval_t::quarter},
        {u"m", interval_t::month},
        {u"y", interval_t::day_of_year},
        {u"d", interval_t::day},
        {u"w", interval_t::weekday},
        {u"ww", interval_t::week},
        {u"h", interval_t::hour},
        {u"n", interval_t::minute},
        {u"s", interval_t::second},
    }};
    for (const auto& [name, value] : names) {
        if (key == name) {
            return value;
        }
    }
    invalid_argument();
}

// Seconds since 1899-12-30 00:00 on a straight time line (what DateDiff counts).
double linear_seconds(double date) {
    return static_cast<double>(jet_sql_date_day(date)) * 86400.0 + jet_sql_date_seconds(date);
}

double from_day_and_seconds(std::int64_t day, double seconds) {
    const double fraction = seconds / 86400.0;
    const auto whole = static_cast<double>(day);
    return day >= 0 ? whole + fraction : whole - fraction;
}

double from_linear_seconds(double seconds) {
    const double day = std::floor(seconds / 86400.0);
    return from_day_and_seconds(static_cast<std::int64_t>(day), seconds - day * 86400.0);
}

// ---- date text -----------------------------------------------------------------------

struct date_token {
    enum kind_t { number, word, colon, separator } kind;
    std::u16string_view text;
    int value = 0;
};

constexpr std::array<std::string_view, 12> month_names = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
constexpr std::array<std::string_view, 7> weekday_names = {
    "sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

int month_from_word(std::u16string_view word) {
    for (size_t i = 0; i < month_names.size(); ++i) {
        if (equals_ascii(word, month_names[i]) ||
            (word.size() == 3 && equals_ascii(word, month_names[i].substr(0, 3))) ||
            (i == 8 && equals_ascii(word, "sept"))) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

bool is_weekday_word(std::u16string_view word) {
    for (const auto name : weekday_names) {
        if (equals_ascii(word, name) ||
            (word.size() == 3 && equals_ascii(word, name.substr(0, 3)))) {
            return true;
        }
    }
    return false;
}

bool tokenize_date(std::u16string_view text, std::vector<date_token>& tokens) {
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            size_t end = i;
            int value = 0;
            while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
                if (end - i >= 9) {
                    return false;
                }
                value = value * 10 + (text[end] - u'0');
                ++end;
            }
            tokens.push_back({date_token::number, text.substr(i, end - i), value});
            i = end;
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            size_t end = i;
            while (end < text.size() && ((text[end] >= u'a' && text[end] <= u'z') ||
                                         (text[end] >= u'A' && text[end] <= u'Z'))) {
                ++end;
            }
            tokens.push_back({date_token::word, text.substr(i, end - i)});
            i = end;
        } else if (c == u':') {
            tokens.push_back({date_token::colon, text.substr(i, 1)});
            ++i;
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',') {
            tokens.push_back({date_token::separator, text.substr(i, 1)});
            ++i;
        } else if (c == u' ' || c == u'\t') {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

int full_year(const date_token& token) {
    if (token.text.size() <= 2) {
        return token.value < 30 ? 2000 + token.value : 1900 + token.value;
    }
    return token.value;
}

bool valid_day(int year, int month, int day) {
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= jet_sql_days_in_month(year, month);
}

int current_year() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Reads "h:m[:s[.fff]] [AM|PM]" or "h AM|PM" starting at index i and removes it.
bool take_time(std::vector<date_token>& tokens, double& seconds, bool& found) {
    found = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != date_token::number) {
            continue;
        }
        size_t end = i + 1;
        std::array<int, 3> parts = {tokens[i].value, 0, 0};
        int count = 1;
        double fraction = 0;
        while (count < 3 && end + 1 < tokens.size() && tokens[end].kind == date_token::colon &&
               tokens[end + 1].kind == date_token::number) {
            parts[count++] = tokens[end + 1].value;
            end += 2;
        }
        if (count == 3 && end + 1 < tokens.size() && tokens[end].text == u"." &&
            tokens[end + 1].kind == date_token::number) {
            const auto digits = tokens[end + 1].text;
            fraction = tokens[end + 1].value / std::pow(10.0, static_cast<double>(digits.size()));
            end += 2;
        }
        int meridiem = 0;  // 1 AM, 2 PM
        if (end < tokens.size() && tokens[end].kind == date_token::word) {
            const auto word = tokens[end].text;
            if (equals_ascii(word, "am") || equals_ascii(word, "a")) {
                meridiem = 1;
            } else if (equals_ascii(word, "pm") || equals_ascii(word, "p")) {
                meridiem = 2;
            }
        }
        if (count == 1 && meridiem == 0) {
            continue;
        }
        int hour = parts[0];
        if (meridiem != 0) {
            if (hour < 1 || hour > 12) {
                return false;
            }
            hour = (hour % 12) + (meridiem == 2 ? 12 : 0);
            ++end;
        }
        if (hour > 23 || parts[1] > 59 || parts[2] > 59) {
            return false;
        }
        seconds = hour * 3600.0 + parts[1] * 60.0 + parts[2] + fraction;
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i),
                     tokens.begin() + static_cast<std::ptrdiff_t>(end));
        found = true;
        return true;
    }
    return true;
}

bool read_day(const std::vector<date_token>& tokens, int& year, int& month, int& day) {
    std::vector<const date_token*> numbers;
    int named_month = 0;
    for (const auto& token : tokens) {
        if (token.kind == date_token::number) {
            numbers.push_back(&token);
        } else if (token.kind == date_token::word) {
            const int m = month_from_word(token.text);
            if (m != 0 && named_month == 0) {
                named_month = m;
            } else if (!is_weekday_word(token.text)) {
                return false;
            }
        } else if (token.kind == date_token::colon) {
            return false;
        }
    }
    if (named_month != 0) {
        month = named_month;
        if (numbers.size() == 2) {
            const bool first_is_year = numbers[0]->text.size() > 2 || numbers[0]->value > 31;
            day = first_is_year ? numbers[1]->value : numbers[0]->value;
            year = full_year(first_is_year ? *numbers[0] : *numbers[1]);
        } else if (numbers.size() == 1) {
            if (numbers[0]->text.size() > 2 || numbers[0]->value > 31) {
                year = full_year(*numbers[0]);
                day = 1;
            } else {
                year = current_year();
                day = numbers[0]->value;
            }
        } else {
            return false;
        }
        return valid_day(year, month, day);
    }
    if (numbers.size() == 3) {
        if (numbers[0]->text.size() > 2) {
            year = numbers[0]->value;
            month = numbers[1]->value;
            day = numbers[2]->value;
            return valid_day(year, month, day);
        }
        year = full_year(*numbers[2]);
        month = numbers[0]->value;
        day = numbers[1]->value;
        if (!valid_day(year, month, day) && valid_day(year, day, month)) {
            std::swap(month, day);
        }
        return valid_day(year, month, day);
    }
    if (numbers.size() == 2) {
        if (numbers[1]->text.size() > 2 || numbers[1]->value > 31) {
            // month and year
            year = full_year(*numbers[1]);
            month = numbers[0]->value;
            day = 1;
            return valid_day(year, month, day);
        }
        year = current_year();
        month = numbers[0]->value;
        day = numbers[1]->value;
        if (!valid_day(year, month, day) && valid_day(year, day, month)) {
            std::swap(month, day);
        }
        return valid_day(year, month, day);
    }
    return false;
}

void append_number(std::u16string& out, int value, int width) {
    char buffer[16];
    const int length = std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    for (int i = 0; i < length; ++i) {
        out += static_cast<char16_t>(buffer[i]);
    }
}

int first_weekday(int first_day) {
    return (first_day >= 1 && first_day <= 7) ? first_day : 1;
}

}  // namespace

std::int64_t jet_sql_day_number(std::int64_t year, int month, int day) {
    return tk_days_from_civil(year, month, day) - epoch_days;
}

void jet_sql_civil_day(std::int64_t day_number, int& year, int& month, int& day) {
    const tk_civil_date civil = tk_civil_from_days(day_number + epoch_days);
    year = static_cast<int>(civil.year);
    month = civil.month;
    day = civil.day;
}

int jet_sql_days_in_month(int year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap(year)) {
        return 29;
    }
    return days[static_cast<size_t>(month - 1)];
}

double jet_sql_date_value(const jet_sql_datetime& parts) {
    const std::int64_t day = jet_sql_day_number(parts.year, parts.month, parts.day);
    const double seconds =
        parts.hour * 3600.0 + parts.minute * 60.0 + parts.second + parts.millisecond / 1000.0;
    return from_day_and_seconds(day, seconds);
}

std::int64_t jet_sql_date_day(double date) {
    const double whole = std::trunc(date);
    auto day = static_cast<std::int64_t>(whole);
    const double fraction = std::fabs(date - whole);
    if (std::llround(fraction * milliseconds_per_day) >= milliseconds_per_day) {
        ++day;
    }
    return day;
}

double jet_sql_date_seconds(double date) {
    const double whole = std::trunc(date);
    std::int64_t ms = std::llround(std::fabs(date - whole) * milliseconds_per_day);
    if (ms >= milliseconds_per_day) {
        ms = 0;
    }
    return static_cast<double>(ms) / 1000.0;
}

jet_sql_datetime jet_sql_date_parts(double date, bool round_to_seconds) {
    const double whole = std::trunc(date);
    auto day = static_cast<std::int64_t>(whole);
    std::int64_t ms = std::llround(std::fabs(date - whole) * milliseconds_per_day);
    if (round_to_seconds) {
        ms = (ms + 500) / 1000 * 1000;
    }
    if (ms >= milliseconds_per_day) {
        ms -= milliseconds_per_day;
        ++day;
    }
    jet_sql_datetime parts;
    jet_sql_civil_day(day, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(ms / 3600000);
    parts.minute = static_cast<int>(ms / 60000 % 60);
    parts.second = static_cast<int>(ms / 1000 % 60);
    parts.millisecond = static_cast<int>(ms % 1000);
    return parts;
}

bool jet_sql_date_in_range(double date) {
    return std::isfinite(date) && date >= jet_sql_min_date - 0.99999999 &&
           date < jet_sql_max_date + 1.0 / 86400;
}

std::optional<double> jet_sql_parse_date(std::u16string_view text) {
    std::vector<date_token> tokens;
    if (!tokenize_date(text, tokens)) {
        return std::nullopt;
    }
    double seconds = 0;
    bool has_time = false;
    if (!take_time(tokens, seconds, has_time)) {
        return std::nullopt;
    }
    bool has_day = false;
    for (const auto& token : tokens) {
        if (token.kind != date_token::separator) {
            has_day = true;
        }
    }
    if (!has_day) {
        if (!has_time) {
            return std::nullopt;
        }
        return seconds / 86400.0;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    if (!read_day(tokens, year, month, day)) {
        return std::nullopt;
    }
    return from_day_and_seconds(jet_sql_day_number(year, month, day), seconds);
}

std::u16string jet_sql_date_text(double date) {
    const jet_sql_datetime parts = jet_sql_date_parts(date, true);
    std::u16string out;
    const bool has_day = !(parts.year == 1899 && parts.month == 12 && parts.day == 30);
    const bool has_time = parts.hour != 0 || parts.minute != 0 || parts.second != 0;
    if (has_day) {
        append_number(out, parts.month, 1);
        out += u'/';
        append_number(out, parts.day, 1);
        out += u'/';
        append_number(out, parts.year, 4);
    }
    if (has_time || !has_day) {
        if (has_day) {
            out += u' ';
        }
        const int hour12 = parts.hour % 12 == 0 ? 12 : parts.hour % 12;
        append_number(out, hour12, 1);
        out += u':';
        append_number(out, parts.minute, 2);
        out += u':';
        append_number(out, parts.second, 2);
        out += parts.hour < 12 ? u" AM" : u" PM";
    }
    return out;
}

int jet_sql_weekday(double date, int first_day) {
    const std::int64_t day = jet_sql_date_day(date);
    // 1899-12-30 was a Saturday (7 when Sunday is 1).
    const auto sunday_based = static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
    return (sunday_based - first_weekday(first_day) + 7) % 7 + 1;
}

namespace {

// The first day of week 1 of the year.
std::int64_t week_one_start(int year, int first_day, int first_week) {
    const std::int64_t january_first = jet_sql_day_number(year, 1, 1);
    const int offset = jet_sql_weekday(static_cast<double>(january_first), first_day) - 1;
    const std::int64_t week_start = january_first - offset;
    switch (first_week) {
        case 2:  // the first week with at least four days in the year
            return offset <= 3 ? week_start : week_start + 7;
        case 3:  // the first full week
            return offset == 0 ? week_start : week_start + 7;
        default:
            return week_start;
    }
}

}  // namespace

int jet_sql_week_of_year(double date, int first_day, int first_week) {
    const jet_sql_datetime parts = jet_sql_date_parts(date);
    const std::int64_t day = jet_sql_date_day(date);
    std::int64_t start = week_one_start(parts.year, first_day, first_week);
    if (day < start) {
        start = week_one_start(parts.year - 1, first_day, first_week);
    } else {
        const std::int64_t next = week_one_start(parts.year + 1, first_day, first_week);
        if (first_week != 1 && day >= next) {
            start = next;
        }
    }
    return static_cast<int>((day - start) / 7 + 1);
}

double jet_sql_date_serial(double year, double month, double day) {
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(day) ||
        std::fabs(year) > 1e6 || std::fabs(month) > 1e7 || std::fabs(day) > 1e9) {
        invalid_argument();
    }
    auto y = static_cast<std::int64_t>(std::nearbyint(year));
    auto m = static_cast<std::int64_t>(std::nearbyint(month));
    const auto d = static_cast<std::int64_t>(std::nearbyint(day));
    if (y >= 0 && y < 30) {
        y += 2000;
    } else if (y >= 30 && y < 100) {
        y += 1900;
    }
    const std::int64_t months = y * 12 + (m - 1);
    y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    m = months - y * 12 + 1;
    const std::int64_t day_number = jet_sql_day_number(y, static_cast<int>(m), 1) + (d - 1);
    return checked(static_cast<double>(day_number));
}

double jet_sql_time_serial(double hour, double minute, double second) {
    if (!std::isfinite(hour) || !std::isfinite(minute) || !std::isfinite(second)) {
        invalid_argument();
    }
    const double seconds =
        std::nearbyint(hour) * 3600 + std::nearbyint(minute) * 60 + std::nearbyint(second);
    return checked(from_linear_seconds(seconds));
}

double jet_sql_date_add(std::u16string_view interval, double number, double date) {
    const interval_t unit = parse_interval(interval);
    if (!std::isfinite(number) || !jet_sql_date_in_range(date) || std::fabs(number) > 1e9) {
        invalid_argument();
    }
    const auto count = static_cast<std::int64_t>(std::trunc(number));
    const std::int64_t day = jet_sql_date_day(date);
    const double seconds = jet_sql_date_seconds(date);
    auto add_months = [&](std::int64_t months) {
        int year = 0;
        int month = 0;
        int day_of_month = 0;
        jet_sql_civil_day(day, year, month, day_of_month);
        const std::int64_t total = static_cast<std::int64_t>(year) * 12 + (month - 1) + months;
        const std::int64_t new_year = total / 12;
        const int new_month = static_cast<int>(total % 12) + 1;
        if (total < 0 || new_year < 100 || new_year > 9999) {
            invalid_argument();
        }
        const int last = jet_sql_days_in_month(static_cast<int>(new_year), new_month);
        return from_day_and_seconds(
            jet_sql_day_number(new_year, new_month, std::min(day_of_month, last)), seconds);
    };
    switch (unit) {
        case interval_t::year:
            return checked(add_months(count * 12));
        case interval_t::quarter:
            return checked(add_months(count * 3));
        case interval_t::month:
            return checked(add_months(count));
        case interval_t::day_of_year:
        case interval_t::day:
        case interval_t::weekday:
            return checked(from_day_and_seconds(day + count, seconds));
        case interval_t::week:
            return checked(from_day_and_seconds(day + count * 7, seconds));
        case interval_t::hour:
            return checked(from_linear_seconds(linear_seconds(date) + count * 3600.0));
        case interval_t::minute:
            return checked(from_linear_seconds(linear_seconds(date) + count * 60.0));
        case interval_t::second:
            return checked(from_linear_seconds(linear_seconds(date) + static_cast<double>(count)));
    }
    invalid_argument();
}

std::int64_t jet_sql_date_diff(std::u16string_view interval, double date1, double date2,
                               int first_day, int first_week) {
    const interval_t unit = parse_interval(interval);
    (void)first_week;
    const jet_sql_datetime a = jet_sql_date_parts(date1);
    const jet_sql_datetime b = jet_sql_date_parts(date2);
    const std::int64_t day1 = jet_sql_date_day(date1);
    const std::int64_t day2 = jet_sql_date_day(date2);
    switch (unit) {
        case interval_t::year:
            return b.year - a.year;
        case interval_t::quarter:
            return (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
        case interval_t::month:
            return (b.year * 12 + b.month) - (a.year * 12 + a.month);
        case interval_t::day_of_year:
        case interval_t::day:
            return day2 - day1;
        case interval_t::weekday:
            return (day2 - day1) / 7;
        case interval_t::week: {
            const std::int64_t start1 = day1 - (jet_sql_weekday(date1, first_day) - 1);
            const std::int64_t start2 = day2 - (jet_sql_weekday(date2, first_day) - 1);
            return (start2 - start1) / 7;
        }
        case interval_t::hour:
            return static_cast<std::int64_t>(std::floor(linear_seconds(date2) / 3600) -
                                             std::floor(linear_seconds(date1) / 3600));
        case interval_t::minute:
            return static_cast<std::int64_t>(std::floor(linear_seconds(date2) / 60) -
                                             std::floor(linear_seconds(date1) / 60));
        case interval_t::second:
            return static_cast<std::int64_t>(std::floor(linear_seconds(date2)) -
                                             std::floor(linear_seconds(date1)));
    }
    invalid_argument();
}

std::int64_t jet_sql_date_part(std::u16string_view interval, double date, int first_day,
                               int first_week) {
    const interval_t unit = parse_interval(interval);
    const jet_sql_datetime parts = jet_sql_date_parts(date, true);
    switch (unit) {
        case interval_t::year:
            return parts.year;
        case interval_t::quarter:
            return (parts.month - 1) / 3 + 1;
        case interval_t::month:
            return parts.month;
        case interval_t::day_of_year:
            return jet_sql_date_day(date) - jet_sql_day_number(parts.year, 1, 1) + 1;
        case interval_t::day:
            return parts.day;
        case interval_t::weekday:
            return jet_sql_weekday(date, first_day);
        case interval_t::week:
            return jet_sql_week_of_year(date, first_weekday(first_day),
                                        first_week >= 1 && first_week <= 3 ? first_week : 1);
        case interval_t::hour:
            return parts.hour;
        case interval_t::minute:
            return parts.minute;
        case interval_t::second:
            return parts.second;
    }
    invalid_argument();
}

double jet_sql_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    jet_sql_datetime parts;
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    return jet_sql_date_value(parts);
}
