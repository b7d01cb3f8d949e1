// SQLite enforces keys and NOT NULL; DB2's messages name the index and the column.
#pragma once

#include <sqlite3.h>

#include "engine/catalog/db2lite_catalog_types.h"
#include "engine/errors/db2lite_error.h"

// DB2's error for a constraint SQLite refused while writing `table`: a duplicate key is
// SQL0803N naming the index's IID, a missing value SQL0407N naming the column.
db2lite_error db2lite_constraint_error(sqlite3* db, int rc, const db2lite_table_def& table);
