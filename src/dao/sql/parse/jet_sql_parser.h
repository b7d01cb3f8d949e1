#pragma once

#include <memory>
#include <string_view>

#include "dao/sql/parse/jet_sql_ast.h"

// Parses one Access SELECT statement (a trailing ";" allowed). Everything else fails with
// jet_sql_error and Access's number: syntax errors 3075, 3131, 3141, 3142; statements
// that are not a SELECT 3129; action queries (INSERT, UPDATE, DELETE, SELECT ... INTO,
// data definition) 3219; crosstab and parameter queries 3251.
std::unique_ptr<jet_sql_select> jet_sql_parse(std::u16string_view sql);

// Access's limit on the length of a query's text, in characters.
inline constexpr size_t jet_sql_max_text_length = 64000;
