// Values into SQLite statements and SQLite columns back into values.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/values/db2lite_cell.h"
#include "engine/values/db2lite_source_value.h"

class db2lite_parameters;

// Binds a parameter value to an SQLite statement as the nearest SQLite value (datetimes as
// their stored text), for statements whose parameters are not assigned to a column.
// `scratch` keeps converted text alive until the statement has run.
void db2lite_bind_source(sqlite3_stmt* stmt, int index, const db2lite_source_value& value,
                         std::string& scratch);
// Resets `stmt` and binds parameter row `row` to it: its k-th SQLite parameter takes the
// statement's marker markers[k]. `scratch` holds one string per marker of the statement.
void db2lite_bind_markers(sqlite3_stmt* stmt, const std::vector<int>& markers,
                          db2lite_parameters& parameters, std::size_t row,
                          std::vector<std::string>& scratch);
// Binds a stored value; its bytes must stay alive until the statement has run.
void db2lite_bind_cell(sqlite3_stmt* stmt, int index, const db2lite_cell& cell);
// The value of an SQLite result column as a source for an assignment (not a host variable).
void db2lite_source_of_column(sqlite3_stmt* stmt, int column, db2lite_source_value& out);
