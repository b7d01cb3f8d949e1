// COMMENT ON TABLE: the remark SYSCAT.TABLES.REMARKS shows for a table or view.
#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"
#include "engine/statements/db2lite_authorization.h"
#include "engine/statements/db2lite_ddl.h"

namespace db2lite_ddl {

void comment(db2lite_ddl_context& ctx, const db2lite_comment& comment) {
    auto& catalog = ctx.session.catalog();
    const std::string& schema = ctx.session.schema_or_current(comment.table.schema);
    const auto table = catalog.table(schema, comment.table.name);
    if (!table) {
        throw db2lite_msg::undefined_name(db2lite_msg::qualified(schema, comment.table.name),
                                          db2lite_msg::object_kind::table);
    }
    if (table->is_system()) {
        throw db2lite_msg::system_object("COMMENT");
    }
    db2lite_authorization::require_alter(ctx.session, *table, "COMMENT ON");
    // A new remark replaces the one before; like every DDL statement it is undone by a
    // rollback.
    catalog.set_table_remarks(*table, comment.text);
}

}  // namespace db2lite_ddl
