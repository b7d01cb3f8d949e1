#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dao/sql/common/jet_sql_collation.h"

struct sqlite3;

// What the functions of a connection share: the Access error the last failing function
// raised (the cursor reports it as that error), and a collator for StrComp.
struct jet_sql_function_state {
    std::int32_t error_number = 0;
    std::string error_message;
    jet_sql_collator collator;
};

// Registers Access's functions and operators (jet_len, jet_like, jet_div, jet_format...)
// for the translated queries; the state must outlive the connection's statements.
void jet_sql_register_functions(sqlite3* db, jet_sql_function_state& state);

// True for the functions a translated query may call: ours and the few of SQLite's that
// the translation uses (count, sum, avg, min, max, abs, coalesce, char, rank, row_number).
bool jet_sql_function_allowed(std::string_view name);
