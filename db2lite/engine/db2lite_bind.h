#pragma once

#include <sqlite3.h>

#include <string>

#include "db2lite_cell.h"
#include "db2lite_source_value.h"

// Binds a parameter value to an SQLite statement as the nearest SQLite value (datetimes as
// their stored text), for statements whose parameters are not assigned to a column.
// `scratch` keeps converted text alive until the statement has run.
void db2lite_bind_source(sqlite3_stmt* stmt, int index, const db2lite_source_value& value,
                         std::string& scratch);
// Binds a stored value; its bytes must stay alive until the statement has run.
void db2lite_bind_cell(sqlite3_stmt* stmt, int index, const db2lite_cell& cell);
// The value of an SQLite result column as a source for an assignment (not a host variable).
void db2lite_source_of_column(sqlite3_stmt* stmt, int column, db2lite_source_value& out);
