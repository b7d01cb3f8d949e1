#include "dao/sql/functions/jet_sql_function_support.h"

#include <cmath>

// Access's aggregates beyond SQLite's own: First, Last, StDev, StDevP, Var, VarP.

using namespace jet_sql_fn;

namespace {

struct kept_value {
    sqlite3_value* value;
    bool seen;
};

template <bool Last>
void first_last_step(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* kept = static_cast<kept_value*>(sqlite3_aggregate_context(context, sizeof(kept_value)));
    if (kept == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (kept->seen && !Last) {
        return;
    }
    sqlite3_value* copy = sqlite3_value_dup(argv[0]);
    if (copy == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_value_free(kept->value);
    kept->value = copy;
    kept->seen = true;
}

void first_last_final(sqlite3_context* context) {
    auto* kept = static_cast<kept_value*>(sqlite3_aggregate_context(context, 0));
    if (kept == nullptr || !kept->seen) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_value(context, kept->value);
    sqlite3_value_free(kept->value);
    kept->value = nullptr;
}

struct spread {
    std::int64_t count;
    double mean;
    double squares;  // sum of squared differences from the mean
};

void spread_step(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        return;
    }
    auto* s = static_cast<spread*>(sqlite3_aggregate_context(context, sizeof(spread)));
    if (s == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const double x = number_of(argv[0]);
    ++s->count;
    const double delta = x - s->mean;
    s->mean += delta / static_cast<double>(s->count);
    s->squares += delta * (x - s->mean);
}

template <bool Population, bool Root>
void spread_final(sqlite3_context* context) {
    auto* s = static_cast<spread*>(sqlite3_aggregate_context(context, 0));
    const std::int64_t needed = Population ? 1 : 2;
    if (s == nullptr || s->count < needed) {
        sqlite3_result_null(context);
        return;
    }
    const double variance = s->squares / static_cast<double>(Population ? s->count : s->count - 1);
    sqlite3_result_double(context, Root ? std::sqrt(variance) : variance);
}

}  // namespace

std::span<const aggregate> jet_sql_fn::aggregate_functions() {
    static const aggregate functions[] = {
        {"jet_first", guarded<first_last_step<false>>, guarded_final<first_last_final>},
        {"jet_last", guarded<first_last_step<true>>, guarded_final<first_last_final>},
        {"jet_stdev", guarded<spread_step>, guarded_final<spread_final<false, true>>},
        {"jet_stdevp", guarded<spread_step>, guarded_final<spread_final<true, true>>},
        {"jet_var", guarded<spread_step>, guarded_final<spread_final<false, false>>},
        {"jet_varp", guarded<spread_step>, guarded_final<spread_final<true, false>>},
    };
    return functions;
}
