#pragma once

#include <string_view>

// ODBC search patterns of the catalogue functions: % any characters, _ one character,
// \ makes the next one literal. Names compare exactly (the catalogue keeps DB2's case).
bool db2lite_pattern_matches(std::string_view pattern, std::string_view text);
