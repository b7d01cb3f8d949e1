// DROP TABLE, INDEX, VIEW and SCHEMA.
#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"
#include "engine/statements/db2lite_authorization.h"
#include "engine/statements/db2lite_ddl.h"

namespace {

void drop_table(db2lite_ddl_context& ctx, const db2lite_object_name& name, bool view) {
    auto& catalog = ctx.session.catalog();
    const std::string& schema = ctx.session.schema_or_current(name.schema);
    auto table = catalog.table(schema, name.name);
    const std::string qualified = db2lite_msg::qualified(schema, name.name);
    if (!table) {
        throw db2lite_msg::undefined_name(
            qualified, view ? db2lite_msg::object_kind::view : db2lite_msg::object_kind::table);
    }
    if (table->is_system()) {
        throw db2lite_msg::system_object("DROP");
    }
    if (view != (table->type == 'V')) {
        throw db2lite_msg::wrong_object_type(qualified, view ? "TABLE" : "VIEW",
                                             view ? "VIEW" : "TABLE");
    }
    db2lite_authorization::require_drop_table(ctx.session, *table);
    db2lite_ddl::drop_storage_object(ctx, view ? "VIEW" : "TABLE", table->storage);
    catalog.delete_table(*table);
    catalog.delete_privileges(table->schema, table->name);
}

void drop_index(db2lite_ddl_context& ctx, const db2lite_object_name& name) {
    auto& catalog = ctx.session.catalog();
    const std::string& schema = ctx.session.schema_or_current(name.schema);
    auto location = catalog.index(schema, name.name);
    if (!location) {
        throw db2lite_msg::undefined_name(db2lite_msg::qualified(schema, name.name),
                                          db2lite_msg::object_kind::index);
    }
    const auto& index = location->table.indexes[location->index];
    if (index.system_required) {
        throw db2lite_msg::system_index_drop();
    }
    db2lite_authorization::require_drop_index(ctx.session, location->table, index);
    if (index.built) {
        db2lite_ddl::drop_storage_object(ctx, "INDEX", index.storage);
    }
    catalog.delete_index(index);
}

void drop_schema(db2lite_ddl_context& ctx, const std::string& schema) {
    auto& catalog = ctx.session.catalog();
    if (!catalog.schema_exists(schema)) {
        throw db2lite_msg::undefined_name(schema, db2lite_msg::object_kind::schema);
    }
    if (schema == "SYSCAT" || schema == "SYSIBM") {
        throw db2lite_msg::system_object("DROP SCHEMA");
    }
    db2lite_authorization::require_drop_schema(ctx.session, schema);
    if (const auto dependent = catalog.schema_dependent(schema)) {
        throw db2lite_msg::schema_not_empty(schema, dependent->first, dependent->second);
    }
    catalog.delete_schema(schema);
    catalog.delete_schema_privileges(schema);
}

}  // namespace

namespace db2lite_ddl {

void drop(db2lite_ddl_context& ctx, const db2lite_drop& drop) {
    switch (drop.kind) {
        case db2lite_drop::kind_t::table:
            drop_table(ctx, drop.name, false);
            break;
        case db2lite_drop::kind_t::view:
            drop_table(ctx, drop.name, true);
            break;
        case db2lite_drop::kind_t::index:
            drop_index(ctx, drop.name);
            break;
        case db2lite_drop::kind_t::schema:
            drop_schema(ctx, drop.name.name);
            break;
    }
}

}  // namespace db2lite_ddl
