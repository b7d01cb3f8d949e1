// Rules every DDL statement shares: the target table, implicit schemas, key columns,
// identity attributes, keys with their indexes.
#include <algorithm>

#include "engine/catalog/db2lite_storage_index.h"
#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"
#include "engine/statements/db2lite_authorization.h"
#include "engine/statements/db2lite_ddl.h"
#include "engine/storage/db2lite_sqlite.h"

namespace db2lite_ddl {

db2lite_table_def user_table(db2lite_ddl_context& ctx, const db2lite_object_name& name,
                             std::string_view operation) {
    db2lite_table_def table = ctx.session.defined_table(name.schema, name.name);
    if (table.is_system()) {
        throw db2lite_msg::system_object(operation);
    }
    if (table.type != 'T') {
        throw db2lite_msg::not_a_table(table.qualified_name());
    }
    if (operation == "CREATE INDEX") {
        db2lite_authorization::require_table(ctx.session, table, "indexauth", operation);
    } else if (operation == "ALTER TABLE") {
        db2lite_authorization::require_alter(ctx.session, table, operation);
    }
    return table;
}

void check_user_schema(const std::string& schema) {
    if (schema.rfind("SYS", 0) == 0) {
        throw db2lite_msg::reserved_schema(schema);
    }
}

void ensure_schema(db2lite_ddl_context& ctx, const std::string& schema) {
    check_user_schema(schema);
    if (!ctx.session.catalog().schema_exists(schema)) {
        ctx.session.catalog().insert_schema(schema, ctx.session.user());
        ctx.session.catalog().grant_schema_owner_privileges(schema, ctx.session.user());
    }
}

void drop_storage_object(db2lite_ddl_context& ctx, const char* kind, const std::string& storage) {
    const std::string sql = std::string("DROP ") + kind + " " + db2lite_quoted(storage);
    db2lite_exec(ctx.session.db(), sql.c_str());
}

const db2lite_column_def& key_column(const db2lite_table_def& table, const db2lite_index_def& index,
                                     const std::string& name) {
    const int colno = table.find_column(name);
    if (colno < 0) {
        throw db2lite_msg::column_not_in_table(name, table.qualified_name());
    }
    for (const auto& c : index.columns) {
        if (c.colno == colno) {
            throw db2lite_msg::duplicate_name(name);
        }
    }
    const auto& column = table.columns[static_cast<std::size_t>(colno)];
    if (db2lite_types::is_lob(column.type)) {
        throw db2lite_msg::lob_in_key(column.name);
    }
    return column;
}

void add_key(db2lite_ddl_context& ctx, db2lite_table_def& table, const db2lite_key_clause& key) {
    auto& catalog = ctx.session.catalog();
    db2lite_index_def index;
    for (const auto& name : key.columns) {
        const db2lite_column_def& column = key_column(table, index, name);
        if (column.nullable) {
            throw db2lite_msg::nullable_key_column(column.name);
        }
        index.columns.push_back({column.colno, false});
    }
    if (key.primary && table.primary_key() != nullptr) {
        throw db2lite_msg::table_already_has_key(table.qualified_name(), "PRIMARY");
    }
    if (!key.constraint_name.empty()) {
        for (const auto& existing : table.indexes) {
            if (existing.constraint_name == key.constraint_name) {
                throw db2lite_msg::object_exists(key.constraint_name,
                                                 db2lite_msg::object_kind::other);
            }
        }
    }
    index.schema = table.schema;
    index.name = catalog.system_index_name();
    index.unique_rule = key.primary ? 'P' : 'U';
    index.system_required = true;
    index.constraint_name = key.constraint_name.empty() ? index.name : key.constraint_name;
    index.index_id = 1;
    for (const auto& existing : table.indexes) {
        index.index_id = std::max(index.index_id, existing.index_id + 1);
    }
    index.storage = catalog.free_storage_name(index.schema + "." + index.name);
    db2lite_create_storage_index(ctx.session.db(), table, index);
    catalog.insert_index(table, index, ctx.session.user());
    table.indexes.push_back(std::move(index));
}

}  // namespace db2lite_ddl
