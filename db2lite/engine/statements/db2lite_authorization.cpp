// Each statement's privileges, checked against the catalog's record of grants.
#include "engine/statements/db2lite_authorization.h"

#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"

namespace db2lite_authorization {

namespace {

bool holds(db2lite_session& session, const db2lite_table_def& table, std::string_view column) {
    auto& catalog = session.catalog();
    return catalog.table_privilege(session.user(), table.schema, table.name, "controlauth") !=
               'N' ||
           catalog.table_privilege(session.user(), table.schema, table.name, column) != 'N';
}

bool holds_in_schema(db2lite_session& session, std::string_view schema, std::string_view column) {
    return session.catalog().schema_privilege(session.user(), schema, column) != 'N';
}

bool needs_no_privilege(const db2lite_table_def& table) {
    return table.is_system() || table.type != 'T';
}

}  // namespace

bool is_dbadm(db2lite_session& session) {
    return session.catalog().is_dbadm(session.user());
}

void require_table(db2lite_session& session, const db2lite_table_def& table,
                   std::string_view column, std::string_view operation) {
    if (needs_no_privilege(table) || holds(session, table, column) || is_dbadm(session)) {
        return;
    }
    throw db2lite_msg::not_authorized_for(session.user(), operation, table.qualified_name());
}

void require_select(db2lite_session& session, const std::vector<db2lite_table_def>& tables,
                    const db2lite_table_def* written) {
    for (const auto& table : tables) {
        if (written != nullptr && table.schema == written->schema && table.name == written->name) {
            continue;
        }
        require_table(session, table, "selectauth", "SELECT");
    }
}

void require_alter(db2lite_session& session, const db2lite_table_def& table,
                   std::string_view operation) {
    if (needs_no_privilege(table) || holds(session, table, "alterauth") ||
        holds_in_schema(session, table.schema, "alterinauth") || is_dbadm(session)) {
        return;
    }
    throw db2lite_msg::not_authorized_for(session.user(), operation, table.qualified_name());
}

void require_create_in(db2lite_session& session, std::string_view schema, std::string_view object) {
    if (holds_in_schema(session, schema, "createinauth") || is_dbadm(session)) {
        return;
    }
    throw db2lite_msg::not_authorized_for(session.user(), "CREATE TABLE", object);
}

void require_drop_table(db2lite_session& session, const db2lite_table_def& table) {
    auto& catalog = session.catalog();
    if (catalog.table_privilege(session.user(), table.schema, table.name, "controlauth") != 'N' ||
        holds_in_schema(session, table.schema, "dropinauth") || is_dbadm(session)) {
        return;
    }
    throw db2lite_msg::not_authorized_for(session.user(), "DROP TABLE", table.qualified_name());
}

void require_drop_index(db2lite_session& session, const db2lite_table_def& table,
                        const db2lite_index_def& index) {
    // The catalog keeps no owner of an index: its creator needed INDEX on the table, which
    // stands in for the CONTROL DB2 gives the creator of an index.
    if (holds(session, table, "indexauth") ||
        holds_in_schema(session, index.schema, "dropinauth") || is_dbadm(session)) {
        return;
    }
    throw db2lite_msg::not_authorized_for(session.user(), "DROP INDEX",
                                          db2lite_msg::qualified(index.schema, index.name));
}

void require_drop_schema(db2lite_session& session, std::string_view schema) {
    if (session.catalog().schema_owner(schema) == session.user() || is_dbadm(session)) {
        return;
    }
    throw db2lite_msg::not_authorized_for(session.user(), "DROP SCHEMA", schema);
}

void require_create_schema(db2lite_session& session, std::string_view schema,
                           std::string_view owner) {
    if ((schema == session.user() && owner == session.user()) || is_dbadm(session)) {
        return;
    }
    throw db2lite_msg::no_authority(session.user(), "CREATE SCHEMA");
}

}  // namespace db2lite_authorization
