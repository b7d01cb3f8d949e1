// The catalog's own tables and the DB2 catalog views over them (SYSCAT.SCHEMATA, TABLES,
// COLUMNS, INDEXES, SYSIBM.SYSDUMMY1): their definitions in one place, for creating a new
// file and for bringing an older one up to date.
#pragma once

#include <vector>

namespace db2lite_catalog_definition {

// The CREATE statements of the catalog tables and the rows they start with.
extern const char* const tables_ddl;

struct view_column {
    const char* name;
    const char* declared;
    const char* source;
};

struct view {
    const char* schema;
    const char* name;
    const char* base;
    std::vector<view_column> columns;
};

// The catalog views as DB2 names them, with the catalog table each one shows.
const std::vector<view>& views();

}  // namespace db2lite_catalog_definition
