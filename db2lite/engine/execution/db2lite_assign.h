// Storing a value into a column as DB2 would, or refusing it with DB2's error.
#pragma once

#include <string>

#include "engine/catalog/db2lite_catalog_types.h"
#include "engine/values/db2lite_cell.h"
#include "engine/values/db2lite_source_value.h"

// DB2's assignment rules: turns a value into the stored form of a column, or raises the
// error DB2 gives for it (SQL0407N, SQL0302N/SQL0433N, SQL0413N, SQL0180N/SQL0181N,
// SQL0420N, SQL0408N...). This is the per-value path of every insert, so it converts
// into `scratch` (reused by the caller) and allocates only when the value outgrows it.
// A DEFAULT keyword is the caller's to resolve before calling.
void db2lite_assign(const db2lite_table_def& table, const db2lite_column_def& column,
                    const db2lite_source_value& value, std::string& scratch, db2lite_cell& out);
