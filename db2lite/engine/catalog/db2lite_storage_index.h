// A catalog index is DB2's; the SQLite index behind it has to give DB2's answers.
#pragma once

#include <sqlite3.h>

#include "engine/catalog/db2lite_catalog_types.h"

// The SQLite index behind a catalog index. A unique index over columns that may be NULL
// keys on (is null, value) pairs, because DB2 counts NULLs as equal keys; one that excludes
// NULL keys is partial, leaving out the rows whose key is NULL in every column (a key NULL
// in some columns only is still checked, NULLs equal). Raises SQL0603N when the rows
// already break a unique index.
void db2lite_create_storage_index(sqlite3* db, const db2lite_table_def& table,
                                  const db2lite_index_def& index);
