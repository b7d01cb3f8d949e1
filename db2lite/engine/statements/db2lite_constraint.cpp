// Turning SQLite's constraint failures into DB2's SQL0803N and SQL0407N.
#include "engine/statements/db2lite_constraint.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/errors/db2lite_messages.h"
#include "engine/storage/db2lite_sqlite.h"

namespace {

// "S.T.A, S.T.B" -> {"A", "B"}: the columns of SQLite's message, without the table prefix.
std::vector<std::string> failed_columns(std::string_view list, const std::string& storage) {
    std::vector<std::string> columns;
    const std::string prefix = storage + ".";
    while (!list.empty()) {
        std::string_view item = list;
        const auto separator = list.find(", " + prefix);
        if (separator != std::string_view::npos) {
            item = list.substr(0, separator);
            list.remove_prefix(separator + 2);
        } else {
            list = {};
        }
        if (item.rfind(prefix, 0) == 0) {
            item.remove_prefix(prefix.size());
        }
        columns.emplace_back(item);
    }
    return columns;
}

}  // namespace

db2lite_error db2lite_constraint_error(sqlite3* db, int rc, const db2lite_table_def& table) {
    const std::string_view message = sqlite3_errmsg(db);
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        int index_id = 1;
        constexpr std::string_view by_index = "UNIQUE constraint failed: index '";
        constexpr std::string_view by_columns = "UNIQUE constraint failed: ";
        if (message.rfind(by_index, 0) == 0) {
            std::string_view name = message.substr(by_index.size());
            if (!name.empty() && name.back() == '\'') {
                name.remove_suffix(1);
            }
            for (const auto& index : table.indexes) {
                if (index.storage == name) {
                    index_id = index.index_id;
                }
            }
        } else if (message.rfind(by_columns, 0) == 0) {
            const auto columns = failed_columns(message.substr(by_columns.size()), table.storage);
            for (const auto& index : table.indexes) {
                if (!index.is_unique() || index.columns.size() != columns.size()) {
                    continue;
                }
                bool same = true;
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    const auto colno = static_cast<std::size_t>(index.columns[i].colno);
                    if (table.columns[colno].name != columns[i]) {
                        same = false;
                    }
                }
                if (same) {
                    index_id = index.index_id;
                    break;
                }
            }
        }
        return db2lite_msg::duplicate_key(index_id, table.qualified_name());
    }
    if (rc == SQLITE_CONSTRAINT_NOTNULL) {
        constexpr std::string_view prefix = "NOT NULL constraint failed: ";
        std::string_view column = message;
        if (column.rfind(prefix, 0) == 0) {
            column.remove_prefix(prefix.size());
        }
        const std::string table_prefix = table.storage + ".";
        if (column.rfind(table_prefix, 0) == 0) {
            column.remove_prefix(table_prefix.size());
        }
        const int colno = table.find_column(column);
        return db2lite_msg::null_into_not_null(table.column_token(colno < 0 ? 0 : colno));
    }
    return db2lite_sqlite_error(db, rc);
}
