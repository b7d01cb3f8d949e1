#include "dao/sql/functions/jet_sql_function_support.h"

#include <cmath>
#include <limits>
#include <memory>

#include "dao/sql/common/jet_sql_convert.h"
#include "dao/sql/functions/jet_sql_like.h"

// Access's operators where SQLite's differ: & and + on text, / \\ Mod ^, conversions between
// the types' representations, LIKE with Access's patterns.

using namespace jet_sql_fn;

namespace {

void fn_cstr(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    result_text(context, text_of(argv[0], sqlite3_value_int(argv[1])));
}

void fn_cstr_strict(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    result_text(context, text_of(argv[0], sqlite3_value_int(argv[1])));
}

void fn_amp(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0]) && is_null(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg a(argv[0]);
    const text_arg b(argv[1]);
    text joined;
    joined.reserve(a.view().size() + b.view().size());
    joined += a.view();
    joined += b.view();
    result_text(context, joined);
}

void fn_plus(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        fn_amp(context, argc, argv);
        return;
    }
    result_number(context, number_of(argv[0]) + number_of(argv[1]));
}

void fn_num(sqlite3_context* context, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(context);
            return;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            sqlite3_result_value(context, argv[0]);
            return;
        default:
            sqlite3_result_double(context, number_of(argv[0]));
    }
}

void fn_to_date(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    result_date(context, date_of(argv[0]));
}

void fn_int_value(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int64(context, long_of(argv[0]));
}

void fn_cur_round(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const double rounded = jet_sql_round_even(number_of(argv[0]));
    if (!(std::fabs(rounded) < 9.2233720368547758e18)) {
        overflow();
    }
    sqlite3_result_int64(context, static_cast<std::int64_t>(rounded));
}

void fn_div(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const double divisor = number_of(argv[1]);
    if (divisor == 0) {
        fail(jet_sql_error::division_by_zero, "Division by zero");
    }
    result_number(context, number_of(argv[0]) / divisor);
}

void integer_operands(sqlite3_value** argv, std::int64_t& a, std::int64_t& b) {
    a = long_of(argv[0]);
    b = long_of(argv[1]);
    if (b == 0) {
        fail(jet_sql_error::division_by_zero, "Division by zero");
    }
    if (b == -1 && a == std::numeric_limits<std::int64_t>::min()) {
        overflow();
    }
}

// \ and Mod: the quotient or the remainder of the operands as integers.
template <bool Remainder>
void fn_integer_division(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    std::int64_t a = 0;
    std::int64_t b = 0;
    integer_operands(argv, a, b);
    sqlite3_result_int64(context, Remainder ? a % b : a / b);
}

void fn_pow(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const double result = std::pow(number_of(argv[0]), number_of(argv[1]));
    if (std::isnan(result)) {
        invalid_argument();
    }
    result_number(context, result);
}

void free_pattern(void* pattern) {
    delete static_cast<jet_sql_like_pattern*>(pattern);
}

void fn_like(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    // A constant pattern is compiled once per statement.
    auto* pattern = static_cast<jet_sql_like_pattern*>(sqlite3_get_auxdata(context, 1));
    if (pattern == nullptr) {
        const text_arg source(argv[1]);
        auto compiled = std::make_unique<jet_sql_like_pattern>(source.view());
        pattern = compiled.get();
        sqlite3_set_auxdata(context, 1, compiled.release(), free_pattern);
        // SQLite may have freed it at once when the pattern is not constant.
        pattern = static_cast<jet_sql_like_pattern*>(sqlite3_get_auxdata(context, 1));
        if (pattern == nullptr) {
            const jet_sql_like_pattern local(source.view());
            const text_arg value(argv[0]);
            sqlite3_result_int(context, local.matches(value.view()) ? 1 : 0);
            return;
        }
    }
    const text_arg value(argv[0]);
    sqlite3_result_int(context, pattern->matches(value.view()) ? 1 : 0);
}

void fn_top_count(sqlite3_context* context, int, sqlite3_value** argv) {
    const double rows = sqlite3_value_double(argv[0]);
    const double percent = sqlite3_value_double(argv[1]);
    sqlite3_result_int64(context,
                         static_cast<std::int64_t>(std::ceil(rows * percent / 100.0 - 1e-9)));
}

}  // namespace

std::span<const scalar> jet_sql_fn::operator_functions() {
    static const scalar functions[] = {
        {"jet_cstr", 2, guarded<fn_cstr>, true},
        {"jet_cstr_strict", 2, guarded<fn_cstr_strict>, true},
        {"jet_amp", 2, guarded<fn_amp>, true},
        {"jet_plus", 2, guarded<fn_plus>, true},
        {"jet_num", 1, guarded<fn_num>, true},
        {"jet_to_date", 1, guarded<fn_to_date>, true},
        {"jet_int_value", 1, guarded<fn_int_value>, true},
        {"jet_cur_round", 1, guarded<fn_cur_round>, true},
        {"jet_div", 2, guarded<fn_div>, true},
        {"jet_intdiv", 2, guarded<fn_integer_division<false>>, true},
        {"jet_mod", 2, guarded<fn_integer_division<true>>, true},
        {"jet_pow", 2, guarded<fn_pow>, true},
        {"jet_like", 2, guarded<fn_like>, true},
        {"jet_top_count", 2, guarded<fn_top_count>, true},
    };
    return functions;
}
