// DB2's authorization rules for the statements: which privilege or authority each one
// needs, checked when it is prepared (DB2 checks dynamic SQL then) with SQL0551N or
// SQL0552N when the user lacks it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/catalog/db2lite_catalog_types.h"

class db2lite_session;

namespace db2lite_authorization {

// DBADM holds every privilege on every object (db2lite makes no difference between DBADM,
// DATAACCESS, ACCESSCTRL and SECADM: the database's creator holds them all).
bool is_dbadm(db2lite_session& session);

// The privilege (a SYSCAT.TABAUTH column: "selectauth", "insertauth"...) on a user table,
// or CONTROL of it, or DBADM; SQL0551N naming `operation` otherwise. The catalog views
// are readable by everyone.
void require_table(db2lite_session& session, const db2lite_table_def& table,
                   std::string_view column, std::string_view operation);
// SELECT on every user table a statement reads, but `written` (the target of an UPDATE or
// DELETE, whose own privilege was checked).
void require_select(db2lite_session& session, const std::vector<db2lite_table_def>& tables,
                    const db2lite_table_def* written = nullptr);
// ALTER TABLE and COMMENT ON: ALTER or CONTROL on the table, ALTERIN on its schema, or
// DBADM.
void require_alter(db2lite_session& session, const db2lite_table_def& table,
                   std::string_view operation);
// A new table in an existing schema: CREATEIN on it or DBADM.
void require_create_in(db2lite_session& session, std::string_view schema, std::string_view object);
// DROP TABLE: CONTROL on it, DROPIN on its schema, or DBADM.
void require_drop_table(db2lite_session& session, const db2lite_table_def& table);
// DROP INDEX: INDEX or CONTROL on its table, DROPIN on its schema, or DBADM.
void require_drop_index(db2lite_session& session, const db2lite_table_def& table,
                        const db2lite_index_def& index);
// DROP SCHEMA: its owner or DBADM.
void require_drop_schema(db2lite_session& session, std::string_view schema);
// CREATE SCHEMA: DBADM, or a schema named for the user and owned by the user (SQL0552N).
void require_create_schema(db2lite_session& session, std::string_view schema,
                           std::string_view owner);

}  // namespace db2lite_authorization
