#pragma once

#include <optional>
#include <string>

#include "udb/udb_database.h"

// The remark (DB2's COMMENT ON TABLE, shown as SYSCAT.TABLES.REMARKS) by which a table a
// conversion made names its source: "Copy of Access table: Order Details", or
// "Unfinished copy (application *LOCAL.DB2INST1.261213104512) of Access query: Big Orders"
// while its rows are still being copied by the connection named.
std::u16string db2_table_remark(const udb_table_origin& origin);
// The origin a remark names; nothing for a remark of another kind.
std::optional<udb_table_origin> db2_parse_table_remark(const std::u16string& remark);
