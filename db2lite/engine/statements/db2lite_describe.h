// SQLite knows little of a result column's type; DB2 clients need all of it.
#pragma once

#include <sqlite3.h>

#include <vector>

#include "engine/catalog/db2lite_catalog_types.h"
#include "engine/execution/db2lite_result.h"

// The DB2 description of an SQLite query's result columns: a column read straight from a
// table takes that column's type, nullability and identity; a catalog column its declared
// type; an expression the type of its first value (`has_row`), as far as one value tells.
std::vector<db2lite_result_column> db2lite_describe(sqlite3_stmt* stmt,
                                                    const std::vector<db2lite_table_def>& tables,
                                                    bool has_row);
