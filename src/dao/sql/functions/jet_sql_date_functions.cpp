#include "dao/sql/functions/jet_sql_function_support.h"

#include <array>

#include "dao/sql/common/jet_sql_date.h"

// Access's date functions on date numbers.

using namespace jet_sql_fn;

namespace {

enum class date_field { year, month, day, hour, minute, second };

template <date_field Field>
void fn_date_field(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const double date = date_of(argv[0]);
    if (!jet_sql_date_in_range(date)) {
        invalid_argument();
    }
    const jet_sql_datetime parts = jet_sql_date_parts(date, true);
    int value = 0;
    switch (Field) {
        case date_field::year:
            value = parts.year;
            break;
        case date_field::month:
            value = parts.month;
            break;
        case date_field::day:
            value = parts.day;
            break;
        case date_field::hour:
            value = parts.hour;
            break;
        case date_field::minute:
            value = parts.minute;
            break;
        case date_field::second:
            value = parts.second;
            break;
    }
    sqlite3_result_int(context, value);
}

double checked_date(sqlite3_value* value) {
    const double date = date_of(value);
    if (!jet_sql_date_in_range(date)) {
        invalid_argument();
    }
    return date;
}

void fn_weekday(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const int first_day = optional_int(argc, argv, 1, 1);
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int(context,
                       jet_sql_weekday(checked_date(argv[0]), first_day == 0 ? 1 : first_day));
}

void fn_datepart(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const int first_day = optional_int(argc, argv, 2, 1);
    const int first_week = optional_int(argc, argv, 3, 1);
    if (is_null(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg interval(argv[0]);
    sqlite3_result_int64(context, jet_sql_date_part(interval.view(), checked_date(argv[1]),
                                                    first_day == 0 ? 1 : first_day,
                                                    first_week == 0 ? 1 : first_week));
}

void fn_dateadd(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0]) || is_null(argv[1])) {
        invalid_null();
    }
    if (is_null(argv[2])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg interval(argv[0]);
    result_date(context,
                jet_sql_date_add(interval.view(), number_of(argv[1]), checked_date(argv[2])));
}

void fn_datediff(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const int first_day = optional_int(argc, argv, 3, 1);
    const int first_week = optional_int(argc, argv, 4, 1);
    if (is_null(argv[1]) || is_null(argv[2])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg interval(argv[0]);
    sqlite3_result_int64(
        context,
        jet_sql_date_diff(interval.view(), checked_date(argv[1]), checked_date(argv[2]),
                          first_day == 0 ? 1 : first_day, first_week == 0 ? 1 : first_week));
}

void fn_dateserial(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        invalid_null();
    }
    result_date(context,
                jet_sql_date_serial(number_of(argv[0]), number_of(argv[1]), number_of(argv[2])));
}

void fn_timeserial(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        invalid_null();
    }
    result_date(context,
                jet_sql_time_serial(number_of(argv[0]), number_of(argv[1]), number_of(argv[2])));
}

void fn_datevalue(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    sqlite3_result_double(context, static_cast<double>(jet_sql_date_day(checked_date(argv[0]))));
}

void fn_timevalue(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    sqlite3_result_double(context, jet_sql_date_seconds(checked_date(argv[0])) / 86400.0);
}

constexpr std::array<std::u16string_view, 12> month_names = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr std::array<std::u16string_view, 7> day_names = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

bool abbreviate(int argc, sqlite3_value** argv, int index) {
    if (index >= argc) {
        return false;
    }
    if (is_null(argv[index])) {
        invalid_null();
    }
    return number_of(argv[index]) != 0;
}

void fn_monthname(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const std::int64_t month = long_of(argv[0]);
    if (month < 1 || month > 12) {
        invalid_argument();
    }
    const auto name = month_names[static_cast<size_t>(month - 1)];
    result_text(context, abbreviate(argc, argv, 1) ? name.substr(0, 3) : name);
}

void fn_weekdayname(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const std::int64_t day = long_of(argv[0]);
    const int first_day = optional_int(argc, argv, 2, 1);
    if (day < 1 || day > 7 || first_day < 0 || first_day > 7) {
        invalid_argument();
    }
    const int sunday_based = static_cast<int>((day - 1 + (first_day == 0 ? 1 : first_day) - 1) % 7);
    const auto name = day_names[static_cast<size_t>(sunday_based)];
    result_text(context, abbreviate(argc, argv, 1) ? name.substr(0, 3) : name);
}

void fn_now(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_double(context, jet_sql_now());
}

void fn_today(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_double(context, static_cast<double>(jet_sql_date_day(jet_sql_now())));
}

void fn_time(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_double(context, jet_sql_date_seconds(jet_sql_now()) / 86400.0);
}

void fn_timer(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_double(context, jet_sql_date_seconds(jet_sql_now()));
}

}  // namespace

std::span<const scalar> jet_sql_fn::date_functions() {
    static const scalar functions[] = {
        {"jet_year", 1, guarded<fn_date_field<date_field::year>>, true},
        {"jet_month", 1, guarded<fn_date_field<date_field::month>>, true},
        {"jet_day", 1, guarded<fn_date_field<date_field::day>>, true},
        {"jet_hour", 1, guarded<fn_date_field<date_field::hour>>, true},
        {"jet_minute", 1, guarded<fn_date_field<date_field::minute>>, true},
        {"jet_second", 1, guarded<fn_date_field<date_field::second>>, true},
        {"jet_weekday", -1, guarded<fn_weekday>, true},
        {"jet_datepart", -1, guarded<fn_datepart>, true},
        {"jet_dateadd", 3, guarded<fn_dateadd>, true},
        {"jet_datediff", -1, guarded<fn_datediff>, true},
        {"jet_dateserial", 3, guarded<fn_dateserial>, true},
        {"jet_timeserial", 3, guarded<fn_timeserial>, true},
        {"jet_datevalue", 1, guarded<fn_datevalue>, true},
        {"jet_timevalue", 1, guarded<fn_timevalue>, true},
        {"jet_monthname", -1, guarded<fn_monthname>, true},
        {"jet_weekdayname", -1, guarded<fn_weekdayname>, true},
        {"jet_now", 0, guarded<fn_now>, false},
        {"jet_date", 0, guarded<fn_today>, false},
        {"jet_time", 0, guarded<fn_time>, false},
        {"jet_timer", 0, guarded<fn_timer>, false},
    };
    return functions;
}
