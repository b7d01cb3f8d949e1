#pragma once

// Shared by the files that implement Access's functions for SQLite.

#include <sqlite3.h>

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/functions/jet_sql_functions.h"

namespace jet_sql_fn {

using text = std::u16string;
using scalar_fn = void (*)(sqlite3_context*, int, sqlite3_value**);
using final_fn = void (*)(sqlite3_context*);

struct scalar {
    const char* name;
    int args;  // -1: any count
    scalar_fn function;
    bool deterministic;
};

struct aggregate {
    const char* name;
    scalar_fn step;
    final_fn final;
};

// Each family of functions lists itself for registration.
std::span<const scalar> operator_functions();
std::span<const scalar> text_functions();
std::span<const scalar> date_functions();
std::span<const scalar> conversion_functions();
std::span<const scalar> number_functions();
std::span<const aggregate> aggregate_functions();

// ---- failures, with Access's numbers

[[noreturn]] void fail(std::int32_t number, const char* message);
[[noreturn]] void invalid_null();
[[noreturn]] void invalid_argument();
[[noreturn]] void type_mismatch();
[[noreturn]] void overflow();

jet_sql_function_state& state_of(sqlite3_context* context);
void report(sqlite3_context* context, const jet_sql_error& error);

// Exceptions must not cross SQLite's C frames: each function reports its failure here.
template <class Call>
void report_failures(sqlite3_context* context, Call&& call) {
    try {
        call();
    } catch (const jet_sql_error& error) {
        report(context, error);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

template <scalar_fn F>
void guarded(sqlite3_context* context, int argc, sqlite3_value** argv) {
    report_failures(context, [&] { F(context, argc, argv); });
}

template <final_fn F>
void guarded_final(sqlite3_context* context) {
    report_failures(context, [&] { F(context); });
}

// ---- arguments

bool is_null(sqlite3_value* value);
bool any_null(int argc, sqlite3_value** argv);
std::u16string_view view16(sqlite3_value* value);
std::u16string_view bytes_as_text(sqlite3_value* value);

// An argument as text: text as it is, numbers as Access writes them.
class text_arg {
  public:
    explicit text_arg(sqlite3_value* value);
    std::u16string_view view() const { return view_; }

  private:
    text storage_;
    std::u16string_view view_;
};

// A number from a number or a text that reads as one (else Type mismatch); Null is
// Invalid use of Null.
double number_of(sqlite3_value* value);
// Rounded half to even, as Access turns numbers into integers.
std::int64_t long_of(sqlite3_value* value);
std::int32_t int32_of(sqlite3_value* value);
// An optional integer argument: its value, or otherwise when it was left out.
int optional_int(int argc, sqlite3_value** argv, int index, int otherwise);
// A date number from a date, a number or a text that reads as a date.
double date_of(sqlite3_value* value);
// A count for Left, Right, Space...: Null and negative counts fail as in Access.
size_t count_arg(sqlite3_value* value);

// ---- results

void result_text(sqlite3_context* context, std::u16string_view value);
void result_date(sqlite3_context* context, double date);
void result_number(sqlite3_context* context, double value);

// CStr of a value held as the given Access type.
text text_of(sqlite3_value* value, int type);

}  // namespace jet_sql_fn
