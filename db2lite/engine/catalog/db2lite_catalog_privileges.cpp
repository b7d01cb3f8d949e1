// The catalog of authorities and privileges: who holds DBADM (SYSCAT.DBAUTH), which
// privileges on tables (SYSCAT.TABAUTH) and on schemas (SYSCAT.SCHEMAAUTH) each user or
// PUBLIC holds, from which grantor. A value is 'N' (not held), 'Y' (held) or 'G' (held
// with the grant option), as DB2 shows them.
#include <string>
#include <string_view>

#include "engine/catalog/db2lite_catalog.h"
#include "engine/catalog/db2lite_catalog_definition.h"

namespace {

constexpr const char* privileges_ddl = R"sql(
CREATE TABLE IF NOT EXISTS db2lite_dbauth(
    grantor VARCHAR(128) NOT NULL, grantortype CHAR(1), grantee VARCHAR(128) NOT NULL,
    granteetype CHAR(1) NOT NULL, dbadmauth CHAR(1) NOT NULL,
    PRIMARY KEY(grantor, grantee, granteetype)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS db2lite_tabauth(
    grantor VARCHAR(128) NOT NULL, grantortype CHAR(1), grantee VARCHAR(128) NOT NULL,
    granteetype CHAR(1) NOT NULL, tabschema VARCHAR(128) NOT NULL,
    tabname VARCHAR(128) NOT NULL, controlauth CHAR(1) NOT NULL DEFAULT 'N',
    alterauth CHAR(1) NOT NULL DEFAULT 'N', deleteauth CHAR(1) NOT NULL DEFAULT 'N',
    indexauth CHAR(1) NOT NULL DEFAULT 'N', insertauth CHAR(1) NOT NULL DEFAULT 'N',
    refauth CHAR(1) NOT NULL DEFAULT 'N', selectauth CHAR(1) NOT NULL DEFAULT 'N',
    updateauth CHAR(1) NOT NULL DEFAULT 'N',
    PRIMARY KEY(tabschema, tabname, grantee, granteetype, grantor)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS db2lite_schemaauth(
    grantor VARCHAR(128) NOT NULL, grantortype CHAR(1), grantee VARCHAR(128) NOT NULL,
    granteetype CHAR(1) NOT NULL, schemaname VARCHAR(128) NOT NULL,
    alterinauth CHAR(1) NOT NULL DEFAULT 'N', createinauth CHAR(1) NOT NULL DEFAULT 'N',
    dropinauth CHAR(1) NOT NULL DEFAULT 'N',
    PRIMARY KEY(schemaname, grantee, granteetype, grantor)) WITHOUT ROWID;
)sql";

const std::vector<db2lite_catalog_definition::view>& privilege_views() {
    static const std::vector<db2lite_catalog_definition::view> all = {
        {"SYSCAT",
         "DBAUTH",
         "db2lite_dbauth",
         {{"GRANTOR", "VARCHAR(128)", "grantor"},
          {"GRANTORTYPE", "CHAR(1)", "grantortype"},
          {"GRANTEE", "VARCHAR(128)", "grantee"},
          {"GRANTEETYPE", "CHAR(1)", "granteetype"},
          {"DBADMAUTH", "CHAR(1)", "dbadmauth"}}},
        {"SYSCAT",
         "TABAUTH",
         "db2lite_tabauth",
         {{"GRANTOR", "VARCHAR(128)", "grantor"},
          {"GRANTORTYPE", "CHAR(1)", "grantortype"},
          {"GRANTEE", "VARCHAR(128)", "grantee"},
          {"GRANTEETYPE", "CHAR(1)", "granteetype"},
          {"TABSCHEMA", "VARCHAR(128)", "tabschema"},
          {"TABNAME", "VARCHAR(128)", "tabname"},
          {"CONTROLAUTH", "CHAR(1)", "controlauth"},
          {"ALTERAUTH", "CHAR(1)", "alterauth"},
          {"DELETEAUTH", "CHAR(1)", "deleteauth"},
          {"INDEXAUTH", "CHAR(1)", "indexauth"},
          {"INSERTAUTH", "CHAR(1)", "insertauth"},
          {"REFAUTH", "CHAR(1)", "refauth"},
          {"SELECTAUTH", "CHAR(1)", "selectauth"},
          {"UPDATEAUTH", "CHAR(1)", "updateauth"}}},
        {"SYSCAT",
         "SCHEMAAUTH",
         "db2lite_schemaauth",
         {{"GRANTOR", "VARCHAR(128)", "grantor"},
          {"GRANTORTYPE", "CHAR(1)", "grantortype"},
          {"GRANTEE", "VARCHAR(128)", "grantee"},
          {"GRANTEETYPE", "CHAR(1)", "granteetype"},
          {"SCHEMANAME", "VARCHAR(128)", "schemaname"},
          {"ALTERINAUTH", "CHAR(1)", "alterinauth"},
          {"CREATEINAUTH", "CHAR(1)", "createinauth"},
          {"DROPINAUTH", "CHAR(1)", "dropinauth"}}},
    };
    return all;
}

constexpr const char* table_columns[] = {"controlauth", "alterauth", "deleteauth", "indexauth",
                                         "insertauth",  "refauth",   "selectauth", "updateauth"};
constexpr const char* schema_columns[] = {"alterinauth", "createinauth", "dropinauth"};

std::string_view type_of(std::string_view name) {
    return name == "SYSIBM" ? "S" : "U";
}

// 'G' above 'Y' above 'N'.
char stronger(char a, char b) {
    if (a == 'G' || b == 'G') {
        return 'G';
    }
    return a == 'Y' || b == 'Y' ? 'Y' : 'N';
}

}  // namespace

bool db2lite_catalog::has_privileges(sqlite3* db) {
    db2lite_stmt s(db, "SELECT 1 FROM db2lite_meta WHERE key = 'privileges'");
    return s.step();
}

void db2lite_catalog::install_privileges(sqlite3* db) {
    db2lite_exec(db, privileges_ddl);
    db2lite_catalog catalog(db);
    for (const auto& view : privilege_views()) {
        if (!catalog.table(view.schema, view.name)) {
            db2lite_create_catalog_view(db, catalog, view, catalog.next_table_id());
        }
    }
    // The first user of the file made it: the administrator, as DB2 makes the creator of a
    // database its DBADM.
    db2lite_stmt first(db, "SELECT name FROM db2lite_users ORDER BY create_time, name LIMIT 1");
    if (first.step()) {
        catalog.grant_dbadm(first.text(0));
    }
    // Tables and schemas made before privileges were kept: their owners hold what the
    // owner of a new one holds.
    db2lite_stmt tables(
        db,
        "SELECT tabschema, tabname, owner FROM db2lite_tables WHERE type = 'T' AND owner IS "
        "NOT NULL AND owner <> 'SYSIBM'");
    while (tables.step()) {
        catalog.grant_owner_privileges(tables.text(0), tables.text(1), tables.text(2));
    }
    db2lite_stmt schemas(db,
                         "SELECT schemaname, owner FROM db2lite_schemata WHERE owner IS NOT "
                         "NULL AND owner <> 'SYSIBM'");
    while (schemas.step()) {
        catalog.grant_schema_owner_privileges(schemas.text(0), schemas.text(1));
    }
    db2lite_exec(db, "INSERT INTO db2lite_meta(key, value) VALUES ('privileges', 1)");
    catalog.bump_version();
}

std::string db2lite_catalog::administrator() {
    db2lite_stmt s(db_,
                   "SELECT grantee FROM db2lite_dbauth WHERE dbadmauth = 'Y' AND granteetype = "
                   "'U' ORDER BY grantee LIMIT 1");
    return s.step() ? std::string(s.text(0)) : std::string();
}

std::string db2lite_catalog::schema_owner(std::string_view schema) {
    db2lite_stmt s(db_, "SELECT owner FROM db2lite_schemata WHERE schemaname = ?1");
    s.bind(1, schema);
    return s.step() && !s.is_null(0) ? std::string(s.text(0)) : std::string();
}

bool db2lite_catalog::is_dbadm(std::string_view user) {
    db2lite_stmt s(db_,
                   "SELECT 1 FROM db2lite_dbauth WHERE dbadmauth = 'Y' AND ((grantee = ?1 AND "
                   "granteetype = 'U') OR (grantee = 'PUBLIC' AND granteetype = 'G'))");
    s.bind(1, user);
    return s.step();
}

void db2lite_catalog::grant_dbadm(std::string_view user) {
    db2lite_stmt s(db_,
                   "INSERT OR REPLACE INTO db2lite_dbauth(grantor, grantortype, grantee, "
                   "granteetype, dbadmauth) VALUES ('SYSIBM', 'S', ?1, 'U', 'Y')");
    s.bind(1, user);
    s.step();
}

char db2lite_catalog::table_privilege(std::string_view user, std::string_view schema,
                                      std::string_view table, std::string_view column) {
    char best = 'N';
    for (const char* known : table_columns) {
        if (column != known) {
            continue;
        }
        db2lite_stmt s(db_, std::string("SELECT ") + known +
                                " FROM db2lite_tabauth WHERE tabschema = ?1 AND tabname = ?2 "
                                "AND ((grantee = ?3 AND granteetype = 'U') OR (grantee = "
                                "'PUBLIC' AND granteetype = 'G'))");
        s.bind(1, schema).bind(2, table).bind(3, user);
        while (s.step()) {
            best = stronger(best, s.text(0).empty() ? 'N' : s.text(0)[0]);
        }
    }
    return best;
}

char db2lite_catalog::schema_privilege(std::string_view user, std::string_view schema,
                                       std::string_view column) {
    char best = 'N';
    for (const char* known : schema_columns) {
        if (column != known) {
            continue;
        }
        db2lite_stmt s(db_, std::string("SELECT ") + known +
                                " FROM db2lite_schemaauth WHERE schemaname = ?1 AND ((grantee "
                                "= ?2 AND granteetype = 'U') OR (grantee = 'PUBLIC' AND "
                                "granteetype = 'G'))");
        s.bind(1, schema).bind(2, user);
        while (s.step()) {
            best = stronger(best, s.text(0).empty() ? 'N' : s.text(0)[0]);
        }
    }
    return best;
}

void db2lite_catalog::grant_table(std::string_view grantor, std::string_view grantee,
                                  char grantee_type, std::string_view schema,
                                  std::string_view table, std::string_view column, char value) {
    for (const char* known : table_columns) {
        if (column != known) {
            continue;
        }
        const std::string type(1, grantee_type);
        db2lite_stmt insert(db_,
                            "INSERT OR IGNORE INTO db2lite_tabauth(grantor, grantortype, "
                            "grantee, granteetype, tabschema, tabname) VALUES (?1, ?2, ?3, ?4, "
                            "?5, ?6)");
        insert.bind(1, grantor)
            .bind(2, type_of(grantor))
            .bind(3, grantee)
            .bind(4, std::string_view(type))
            .bind(5, schema)
            .bind(6, table);
        insert.step();
        // A grant never weakens what the grantee holds from this grantor.
        db2lite_stmt update(db_, std::string("UPDATE db2lite_tabauth SET ") + known +
                                     " = CASE WHEN " + known +
                                     " = 'G' THEN 'G' ELSE ?7 END "
                                     "WHERE grantor = ?1 AND grantee = ?2 AND granteetype = ?3 "
                                     "AND tabschema = ?4 AND tabname = ?5");
        const std::string held(1, value);
        update.bind(1, grantor)
            .bind(2, grantee)
            .bind(3, std::string_view(type))
            .bind(4, schema)
            .bind(5, table)
            .bind(7, std::string_view(held));
        update.step();
    }
}

bool db2lite_catalog::revoke_table(std::string_view grantee, char grantee_type,
                                   std::string_view schema, std::string_view table,
                                   std::string_view column) {
    for (const char* known : table_columns) {
        if (column != known) {
            continue;
        }
        const std::string type(1, grantee_type);
        db2lite_stmt update(db_, std::string("UPDATE db2lite_tabauth SET ") + known +
                                     " = 'N' WHERE grantee = ?1 AND granteetype = ?2 AND "
                                     "tabschema = ?3 AND tabname = ?4 AND " +
                                     known + " <> 'N'");
        update.bind(1, grantee).bind(2, std::string_view(type)).bind(3, schema).bind(4, table);
        update.step();
        const bool held = sqlite3_changes(db_) > 0;
        db2lite_exec(db_,
                     "DELETE FROM db2lite_tabauth WHERE controlauth = 'N' AND alterauth = 'N' "
                     "AND deleteauth = 'N' AND indexauth = 'N' AND insertauth = 'N' AND "
                     "refauth = 'N' AND selectauth = 'N' AND updateauth = 'N'");
        return held;
    }
    return false;
}

void db2lite_catalog::grant_schema(std::string_view grantor, std::string_view grantee,
                                   char grantee_type, std::string_view schema,
                                   std::string_view column, char value) {
    for (const char* known : schema_columns) {
        if (column != known) {
            continue;
        }
        const std::string type(1, grantee_type);
        db2lite_stmt insert(db_,
                            "INSERT OR IGNORE INTO db2lite_schemaauth(grantor, grantortype, "
                            "grantee, granteetype, schemaname) VALUES (?1, ?2, ?3, ?4, ?5)");
        insert.bind(1, grantor)
            .bind(2, type_of(grantor))
            .bind(3, grantee)
            .bind(4, std::string_view(type))
            .bind(5, schema);
        insert.step();
        db2lite_stmt update(db_, std::string("UPDATE db2lite_schemaauth SET ") + known +
                                     " = CASE WHEN " + known +
                                     " = 'G' THEN 'G' ELSE ?6 END "
                                     "WHERE grantor = ?1 AND grantee = ?2 AND granteetype = ?3 "
                                     "AND schemaname = ?4");
        const std::string held(1, value);
        update.bind(1, grantor)
            .bind(2, grantee)
            .bind(3, std::string_view(type))
            .bind(4, schema)
            .bind(6, std::string_view(held));
        update.step();
    }
}

bool db2lite_catalog::revoke_schema(std::string_view grantee, char grantee_type,
                                    std::string_view schema, std::string_view column) {
    for (const char* known : schema_columns) {
        if (column != known) {
            continue;
        }
        const std::string type(1, grantee_type);
        db2lite_stmt update(db_, std::string("UPDATE db2lite_schemaauth SET ") + known +
                                     " = 'N' WHERE grantee = ?1 AND granteetype = ?2 AND "
                                     "schemaname = ?3 AND " +
                                     known + " <> 'N'");
        update.bind(1, grantee).bind(2, std::string_view(type)).bind(3, schema);
        update.step();
        const bool held = sqlite3_changes(db_) > 0;
        db2lite_exec(db_,
                     "DELETE FROM db2lite_schemaauth WHERE alterinauth = 'N' AND createinauth "
                     "= 'N' AND dropinauth = 'N'");
        return held;
    }
    return false;
}

void db2lite_catalog::grant_owner_privileges(std::string_view schema, std::string_view table,
                                             std::string_view owner) {
    // As DB2 records it: CONTROL and every other table privilege with the grant option,
    // granted by the system.
    for (const char* column : table_columns) {
        grant_table("SYSIBM", owner, 'U', schema, table, column,
                    std::string_view(column) == "controlauth" ? 'Y' : 'G');
    }
}

void db2lite_catalog::grant_schema_owner_privileges(std::string_view schema,
                                                    std::string_view owner) {
    for (const char* column : schema_columns) {
        grant_schema("SYSIBM", owner, 'U', schema, column, 'G');
    }
}

void db2lite_catalog::delete_privileges(std::string_view schema, std::string_view table) {
    db2lite_stmt s(db_, "DELETE FROM db2lite_tabauth WHERE tabschema = ?1 AND tabname = ?2");
    s.bind(1, schema).bind(2, table);
    s.step();
}

void db2lite_catalog::delete_schema_privileges(std::string_view schema) {
    db2lite_stmt s(db_, "DELETE FROM db2lite_schemaauth WHERE schemaname = ?1");
    s.bind(1, schema);
    s.step();
}
