// CREATE INDEX.
#include <algorithm>

#include "engine/catalog/db2lite_storage_index.h"
#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"
#include "engine/statements/db2lite_ddl.h"

namespace db2lite_ddl {

void create_index(db2lite_ddl_context& ctx, const db2lite_create_index& create) {
    auto& catalog = ctx.session.catalog();
    db2lite_table_def table = user_table(ctx, create.table, "CREATE INDEX");
    db2lite_index_def index;
    index.schema = ctx.session.schema_or_current(create.index.schema);
    index.name = create.index.name;
    check_user_schema(index.schema);
    if (catalog.index_exists(index.schema, index.name)) {
        throw db2lite_msg::object_exists(db2lite_msg::qualified(index.schema, index.name),
                                         db2lite_msg::object_kind::index);
    }
    for (const auto& [name, descending] : create.columns) {
        index.columns.push_back({key_column(table, index, name).colno, descending});
    }
    index.unique_rule = create.unique ? 'U' : 'D';
    index.exclude_null_keys = create.exclude_null_keys;
    bool nullable_key = false;
    for (const auto& c : index.columns) {
        nullable_key = nullable_key || table.columns[static_cast<std::size_t>(c.colno)].nullable;
    }
    // DB2 makes no second index where one with the same key already serves. Over nullable
    // columns a unique index serves another only when both treat NULL keys alike: one that
    // excludes them lets in rows the other refuses.
    for (const auto& existing : table.indexes) {
        bool same = existing.columns.size() == index.columns.size();
        for (std::size_t i = 0; same && i < index.columns.size(); ++i) {
            same = existing.columns[i].colno == index.columns[i].colno &&
                   existing.columns[i].descending == index.columns[i].descending;
        }
        const bool serves =
            !create.unique ||
            (existing.is_unique() &&
             (!nullable_key || existing.exclude_null_keys == index.exclude_null_keys));
        if (same && serves) {
            ctx.warnings.push_back(db2lite_msg::index_already_exists_warning(
                db2lite_msg::qualified(existing.schema, existing.name)));
            return;
        }
    }
    index.index_id = 1;
    for (const auto& existing : table.indexes) {
        index.index_id = std::max(index.index_id, existing.index_id + 1);
    }
    ensure_schema(ctx, index.schema);
    index.storage = catalog.free_storage_name(index.schema + "." + index.name);
    // A unique index checks every row from now on; one that allows duplicates only speeds
    // up reading, and is built when a statement first reads the table selectively.
    index.built = create.unique;
    if (index.built) {
        db2lite_create_storage_index(ctx.session.db(), table, index);
    }
    catalog.insert_index(table, index, ctx.session.user());
}

}  // namespace db2lite_ddl
