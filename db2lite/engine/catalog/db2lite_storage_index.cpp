// Creating the SQLite index behind a catalog index, with DB2's rules for NULL keys.
#include "engine/catalog/db2lite_storage_index.h"

#include "engine/errors/db2lite_messages.h"
#include "engine/storage/db2lite_sqlite.h"

void db2lite_create_storage_index(sqlite3* db, const db2lite_table_def& table,
                                  const db2lite_index_def& index) {
    bool nullable = false;
    for (const auto& c : index.columns) {
        nullable = nullable || table.columns[static_cast<std::size_t>(c.colno)].nullable;
    }
    std::string sql = index.is_unique() ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    sql += db2lite_quoted(index.storage) + " ON " + db2lite_quoted(table.storage) + " (";
    for (std::size_t i = 0; i < index.columns.size(); ++i) {
        const auto& column = table.columns[static_cast<std::size_t>(index.columns[i].colno)];
        const std::string name = db2lite_quoted(column.name);
        if (i > 0) {
            sql += ", ";
        }
        if (index.is_unique() && nullable) {
            // DB2's unique indexes treat NULLs as equal: the key is (is null, value).
            const std::string_view declaration = db2lite_types::storage_declaration(column.type);
            const auto collate = declaration.find("COLLATE");
            sql.append("(").append(name).append(" IS NULL), ifnull(").append(name).append(", 0)");
            if (collate != std::string_view::npos) {
                sql += " ";
                sql += declaration.substr(collate);
            }
        } else {
            sql += name;
        }
        if (index.columns[i].descending) {
            sql += " DESC";
        }
    }
    sql += ")";
    if (index.is_unique() && index.exclude_null_keys && nullable) {
        sql += " WHERE ";
        for (std::size_t i = 0; i < index.columns.size(); ++i) {
            const auto& column = table.columns[static_cast<std::size_t>(index.columns[i].colno)];
            if (i > 0) {
                sql += " OR ";
            }
            sql += db2lite_quoted(column.name) + " IS NOT NULL";
        }
    }
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        throw db2lite_msg::unique_index_on_duplicates();
    }
    if (rc != SQLITE_OK) {
        db2lite_raise_sqlite(db, rc);
    }
}
