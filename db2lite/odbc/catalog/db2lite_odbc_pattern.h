// The search patterns of SQLTables and SQLColumns.
#pragma once

#include <string_view>

// ODBC search patterns of the catalog functions: % any characters, _ one character,
// \ makes the next one literal. Names compare exactly (the catalog keeps DB2's case).
bool db2lite_pattern_matches(std::string_view pattern, std::string_view text);
