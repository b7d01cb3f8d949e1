#include "dao/sql/functions/jet_sql_function_support.h"

#include <cmath>

#include "dao/sql/common/jet_sql_convert.h"
#include "dao/sql/common/jet_sql_date.h"

// Access's numeric functions.

using namespace jet_sql_fn;

namespace {

enum class math { sgn, sqr, exp, log, sin, cos, tan, atn };

template <math Kind>
void fn_math(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const double x = number_of(argv[0]);
    switch (Kind) {
        case math::sgn:
            sqlite3_result_int(context, x > 0 ? 1 : (x < 0 ? -1 : 0));
            return;
        case math::sqr:
            if (x < 0) {
                invalid_argument();
            }
            result_number(context, std::sqrt(x));
            return;
        case math::exp:
            result_number(context, std::exp(x));
            return;
        case math::log:
            if (x <= 0) {
                invalid_argument();
            }
            result_number(context, std::log(x));
            return;
        case math::sin:
            result_number(context, std::sin(x));
            return;
        case math::cos:
            result_number(context, std::cos(x));
            return;
        case math::tan:
            result_number(context, std::tan(x));
            return;
        case math::atn:
            result_number(context, std::atan(x));
            return;
    }
}

// Rounds a value as a number: Null stays Null and an integer stays as it is.
template <class Round>
void result_rounded(sqlite3_context* context, sqlite3_value* value, Round round) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_NULL:
            sqlite3_result_null(context);
            return;
        case SQLITE_INTEGER:
            sqlite3_result_value(context, value);
            return;
        default:
            result_number(context, round(number_of(value)));
    }
}

template <bool Floor>
void fn_int(sqlite3_context* context, int, sqlite3_value** argv) {
    result_rounded(context, argv[0],
                   [](double x) { return Floor ? std::floor(x) : std::trunc(x); });
}

void fn_round(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[1])) {
        invalid_null();
    }
    const std::int64_t digits = long_of(argv[1]);
    if (digits < 0 || digits > 22) {
        invalid_argument();
    }
    result_rounded(context, argv[0], [digits](double x) {
        const double scale = std::pow(10.0, static_cast<double>(digits));
        const double scaled = x * scale;
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 4.5e15) {
            return x;
        }
        return jet_sql_round_even(scaled) / scale;
    });
}

void fn_isnumeric(sqlite3_context* context, int, sqlite3_value** argv) {
    bool numeric = false;
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            numeric = true;
            break;
        case SQLITE_TEXT:
            numeric = jet_sql_parse_number(view16(argv[0])).has_value();
            break;
        default:
            break;
    }
    sqlite3_result_int(context, numeric ? 1 : 0);
}

void fn_isdate(sqlite3_context* context, int, sqlite3_value** argv) {
    bool date = false;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto parsed = jet_sql_parse_date(view16(argv[0]));
        date = parsed.has_value() && jet_sql_date_in_range(*parsed);
    }
    sqlite3_result_int(context, date ? 1 : 0);
}

}  // namespace

std::span<const scalar> jet_sql_fn::number_functions() {
    static const scalar functions[] = {
        {"jet_sgn", 1, guarded<fn_math<math::sgn>>, true},
        {"jet_sqr", 1, guarded<fn_math<math::sqr>>, true},
        {"jet_exp", 1, guarded<fn_math<math::exp>>, true},
        {"jet_log", 1, guarded<fn_math<math::log>>, true},
        {"jet_sin", 1, guarded<fn_math<math::sin>>, true},
        {"jet_cos", 1, guarded<fn_math<math::cos>>, true},
        {"jet_tan", 1, guarded<fn_math<math::tan>>, true},
        {"jet_atn", 1, guarded<fn_math<math::atn>>, true},
        {"jet_int", 1, guarded<fn_int<true>>, true},
        {"jet_fix", 1, guarded<fn_int<false>>, true},
        {"jet_round", 2, guarded<fn_round>, true},
        {"jet_isnumeric", 1, guarded<fn_isnumeric>, true},
        {"jet_isdate", 1, guarded<fn_isdate>, true},
    };
    return functions;
}
