#pragma once

#include <string>

struct jet_querydef;

// The queries an Access database keeps, as the conversion sees them: a SELECT or UNION
// query reads as its SQL text; every other kind cannot become a table.

// Whether a table can be made of the query: a SELECT or UNION query without parameters,
// and not one of the queries Access keeps for its forms and reports (named "~sq_...").
bool dao_saved_query_listed(const jet_querydef& query);

// The query's kind as every listing names it: "select query", "select query with
// parameters", "union query", "crosstab query", "make-table query", "append query",
// "update query", "delete query", "data-definition query", "pass-through query", or "query
// whose definition cannot be read".
std::string dao_saved_query_kind(const jet_querydef& query);

// The SQL text the query runs; for a kind that no SELECT can read, raises jet_sql_error
// with Access's number and a message that says what the query is.
const std::u16string& dao_saved_query_text(const jet_querydef& query);
