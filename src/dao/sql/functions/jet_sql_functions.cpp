#include "dao/sql/functions/jet_sql_functions.h"

#include <sqlite3.h>

#include <array>

#include "dao/sql/functions/jet_sql_function_support.h"
#include "tk/tk_exception.h"

using namespace jet_sql_fn;

namespace {

std::array<std::span<const scalar>, 5> scalar_families() {
    return {operator_functions(), text_functions(), date_functions(), conversion_functions(),
            number_functions()};
}

constexpr const char* sqlite_builtins[] = {"count", "sum",      "avg",  "min",  "max",
                                           "abs",   "coalesce", "char", "rank", "row_number"};

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x + 32);
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y + 32);
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

void registered(int rc, const char* name) {
    if (rc != SQLITE_OK) {
        throw tk_exception(std::string("Cannot register the function ") + name,
                           tk_exception::level_fatal);
    }
}

}  // namespace

void jet_sql_register_functions(sqlite3* db, jet_sql_function_state& state) {
    for (const auto& family : scalar_families()) {
        for (const auto& f : family) {
            const int flags =
                SQLITE_UTF16 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
            registered(sqlite3_create_function_v2(db, f.name, f.args, flags, &state, f.function,
                                                  nullptr, nullptr, nullptr),
                       f.name);
        }
    }
    for (const auto& a : aggregate_functions()) {
        registered(sqlite3_create_function_v2(db, a.name, 1, SQLITE_UTF16 | SQLITE_INNOCUOUS,
                                              &state, nullptr, a.step, a.final, nullptr),
                   a.name);
    }
}

bool jet_sql_function_allowed(std::string_view name) {
    for (const auto& family : scalar_families()) {
        for (const auto& f : family) {
            if (equals_ignoring_case(name, f.name)) {
                return true;
            }
        }
    }
    for (const auto& a : aggregate_functions()) {
        if (equals_ignoring_case(name, a.name)) {
            return true;
        }
    }
    for (const auto* builtin : sqlite_builtins) {
        if (equals_ignoring_case(name, builtin)) {
            return true;
        }
    }
    return false;
}
