// The catalog's file format: creating it in a new file, recognising it, and bringing an
// older format up to date.
#include <string>
#include <string_view>

#include "engine/catalog/db2lite_catalog.h"
#include "engine/catalog/db2lite_catalog_definition.h"
#include "engine/errors/db2lite_messages.h"

namespace {

constexpr int catalog_format = 3;

// Format 2 lacks only SYSCAT.INDEXES.NULLKEYS: such a file is brought up to date when opened.
constexpr int upgradable_format = 2;

constexpr const char* add_nullkeys_ddl =
    "ALTER TABLE db2lite_indexes ADD COLUMN nullkeys CHAR(1) NOT NULL DEFAULT 'Y'";
// "DB2L" in the SQLite header's application id marks our files.
constexpr int application_id = 0x4442324C;

std::int64_t stored_format(sqlite3* db) {
    db2lite_stmt format(db, "SELECT value FROM db2lite_meta WHERE key = 'format'");
    return format.step() ? format.integer(0) : 0;
}

}  // namespace

void db2lite_create_catalog_view(sqlite3* db, db2lite_catalog& catalog,
                                 const db2lite_catalog_definition::view& view, int table_id) {
    std::string ddl =
        "CREATE VIEW " + db2lite_quoted(std::string(view.schema) + "." + view.name) + " AS SELECT ";
    db2lite_table_def table;
    table.schema = view.schema;
    table.name = view.name;
    table.type = 'V';
    table.table_id = table_id;
    table.tablespace_id = 0;
    table.storage = std::string(view.schema) + "." + view.name;
    for (std::size_t i = 0; i < view.columns.size(); ++i) {
        const auto& column = view.columns[i];
        if (i > 0) {
            ddl += ", ";
        }
        ddl += column.source;
        ddl += " AS ";
        ddl += db2lite_quoted(column.name);
        db2lite_column_def def;
        def.name = column.name;
        def.colno = static_cast<int>(i);
        def.type = *db2lite_types::from_declaration(column.declared);
        table.columns.push_back(std::move(def));
    }
    ddl += " FROM ";
    ddl += view.base;
    db2lite_exec(db, ddl.c_str());
    catalog.insert_table(table, "SYSIBM");
}

void db2lite_catalog::bootstrap(sqlite3* db) {
    db2lite_exec(db, db2lite_catalog_definition::tables_ddl);
    {
        db2lite_stmt meta(db, "INSERT INTO db2lite_meta(key, value) VALUES (?1, ?2)");
        const std::pair<const char*, std::int64_t> rows[] = {
            {"format", catalog_format}, {"catalog_version", 1}, {"next_table_id", 4}};
        for (const auto& [key, value] : rows) {
            meta.bind(1, std::string_view(key)).bind(2, value);
            meta.step();
            meta.reset();
        }
    }
    db2lite_catalog catalog(db);
    for (const char* schema : {"SYSCAT", "SYSIBM"}) {
        catalog.insert_schema(schema, "SYSIBM");
    }
    int table_id = 1;
    for (const auto& view : db2lite_catalog_definition::views()) {
        db2lite_create_catalog_view(db, catalog, view, table_id++);
    }
    db2lite_exec(db, ("PRAGMA application_id=" + std::to_string(application_id)).c_str());
    db2lite_exec(db, ("PRAGMA user_version=" + std::to_string(catalog_format)).c_str());
}

bool db2lite_catalog::is_catalog(sqlite3* db) {
    try {
        db2lite_stmt check(db, "PRAGMA application_id");
        if (!check.step() || check.integer(0) != application_id) {
            return false;
        }
        return stored_format(db) == catalog_format;
    } catch (const db2lite_error&) {
        return false;
    }
}

bool db2lite_catalog::upgrade(sqlite3* db) {
    try {
        db2lite_stmt check(db, "PRAGMA application_id");
        if (!check.step() || check.integer(0) != application_id) {
            return false;
        }
    } catch (const db2lite_error&) {
        return false;
    }
    // Connections opening the file together: the first upgrades it, the others wait for
    // the write lock and find it done.
    db2lite_exec(db, "BEGIN IMMEDIATE");
    try {
        const std::int64_t format = stored_format(db);
        if (format != catalog_format) {
            if (format != upgradable_format) {
                db2lite_exec(db, "ROLLBACK");
                return false;
            }
            db2lite_exec(db, add_nullkeys_ddl);
            db2lite_exec(db, "DROP VIEW \"SYSCAT.INDEXES\"");
            db2lite_catalog catalog(db);
            const auto old = catalog.table("SYSCAT", "INDEXES");
            if (!old) {
                db2lite_exec(db, "ROLLBACK");
                return false;
            }
            catalog.delete_table(*old);
            for (const auto& view : db2lite_catalog_definition::views()) {
                if (std::string_view(view.schema) == "SYSCAT" &&
                    std::string_view(view.name) == "INDEXES") {
                    db2lite_create_catalog_view(db, catalog, view, old->table_id);
                }
            }
            db2lite_stmt meta(db, "UPDATE db2lite_meta SET value = ?1 WHERE key = 'format'");
            meta.bind(1, static_cast<std::int64_t>(catalog_format));
            meta.step();
            catalog.bump_version();
            db2lite_exec(db, ("PRAGMA user_version=" + std::to_string(catalog_format)).c_str());
        }
        db2lite_exec(db, "COMMIT");
        return true;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
