#pragma once

#include <memory>
#include <string_view>

#include "dao/sql/parse/jet_sql_ast.h"

// Parses one Access SELECT statement (a trailing ";" allowed). Everything else fails with
// jet_sql_error and Access's number: syntax errors 3075, 3131, 3141, 3142; statements
// that are not a SELECT 3129; action queries (INSERT, UPDATE, DELETE, SELECT ... INTO,
// data definition) 3219; crosstab and parameter queries 3251.
std::unique_ptr<jet_sql_select> jet_sql_parse(std::u16string_view sql);

// The text of the statement without what may only close a whole statement: the ";" that
// Access's SQL view writes at the end (with the blanks and line breaks after it) and a
// final WITH OWNERACCESS OPTION. What remains can stand inside parentheses as a subquery.
// A text that cannot be read into tokens is returned as it is.
std::u16string_view jet_sql_statement_body(std::u16string_view sql);

// Access's limit on the length of a query's text, in characters.
inline constexpr size_t jet_sql_max_text_length = 64000;
