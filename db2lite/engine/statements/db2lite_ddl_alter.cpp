// ALTER TABLE: keys, and identity attributes of columns.
#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"
#include "engine/statements/db2lite_ddl.h"

namespace {

using ak = db2lite_alter_action::kind_t;

db2lite_column_def& column_of(db2lite_table_def& table, const std::string& name) {
    const int colno = table.find_column(name);
    if (colno < 0) {
        throw db2lite_msg::column_not_in_table(name, table.qualified_name());
    }
    return table.columns[static_cast<std::size_t>(colno)];
}

void require_identity(const db2lite_table_def& table, const db2lite_column_def& column) {
    if (!column.is_identity()) {
        throw db2lite_msg::incompatible_column_alteration(table.qualified_name(), column.name);
    }
}

void drop_key_index(db2lite_ddl_context& ctx, db2lite_table_def& table, std::size_t at) {
    const db2lite_index_def index = table.indexes[at];
    db2lite_ddl::drop_storage_object(ctx, "INDEX", index.storage);
    ctx.session.catalog().delete_index(index);
    table.indexes.erase(table.indexes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

namespace db2lite_ddl {

void alter_table(db2lite_ddl_context& ctx, const db2lite_alter_table& alter) {
    auto& catalog = ctx.session.catalog();
    db2lite_table_def table = user_table(ctx, alter.table, "ALTER TABLE");
    for (const auto& action : alter.actions) {
        switch (action.kind) {
            case ak::add_key:
                add_key(ctx, table, action.key);
                continue;
            case ak::drop_primary_key: {
                bool found = false;
                for (std::size_t i = 0; i < table.indexes.size(); ++i) {
                    if (table.indexes[i].unique_rule == 'P') {
                        drop_key_index(ctx, table, i);
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    throw db2lite_msg::no_primary_key(table.qualified_name());
                }
                continue;
            }
            case ak::drop_constraint: {
                bool found = false;
                for (std::size_t i = 0; i < table.indexes.size(); ++i) {
                    if (table.indexes[i].system_required &&
                        table.indexes[i].constraint_name == action.key.constraint_name) {
                        drop_key_index(ctx, table, i);
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    throw db2lite_msg::undefined_name(action.key.constraint_name,
                                                      db2lite_msg::object_kind::other);
                }
                continue;
            }
            default:
                break;
        }
        db2lite_column_def& column = column_of(table, action.column);
        switch (action.kind) {
            case ak::drop_identity:
                require_identity(table, column);
                column.identity = db2lite_identity{};
                break;
            case ak::set_generation:
                require_identity(table, column);
                column.identity.kind = action.identity;
                break;
            case ak::set_identity: {
                if (column.is_identity()) {
                    throw db2lite_msg::incompatible_column_alteration(table.qualified_name(),
                                                                      column.name);
                }
                if (table.identity_column() != nullptr) {
                    throw db2lite_msg::second_identity();
                }
                if (column.default_kind != db2lite_default_kind::none) {
                    throw db2lite_msg::incompatible_column_alteration(table.qualified_name(),
                                                                      column.name);
                }
                column.identity =
                    identity_from_options(table, column, action.identity, action.options);
                break;
            }
            case ak::restart:
                require_identity(table, column);
                // Without a value, the generator goes back to the START WITH it was made with.
                column.identity.next = action.restart_value.value_or(column.identity.start);
                break;
            case ak::set_options:
                require_identity(table, column);
                if (action.options.increment) {
                    column.identity.increment = *action.options.increment;
                }
                if (action.options.minimum) {
                    column.identity.minimum = *action.options.minimum;
                }
                if (action.options.maximum) {
                    column.identity.maximum = *action.options.maximum;
                }
                if (action.options.cycle) {
                    column.identity.cycle = *action.options.cycle;
                }
                break;
            default:
                break;
        }
        catalog.update_column(table, column);
    }
}

}  // namespace db2lite_ddl
