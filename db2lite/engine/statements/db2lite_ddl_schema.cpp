// CREATE SCHEMA.
#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"
#include "engine/statements/db2lite_authorization.h"
#include "engine/statements/db2lite_ddl.h"

namespace db2lite_ddl {

void create_schema(db2lite_ddl_context& ctx, const db2lite_create_schema& create) {
    check_user_schema(create.schema);
    auto& catalog = ctx.session.catalog();
    if (catalog.schema_exists(create.schema)) {
        throw db2lite_msg::object_exists(create.schema, db2lite_msg::object_kind::schema);
    }
    const std::string& owner =
        create.authorization.empty() ? ctx.session.user() : create.authorization;
    db2lite_authorization::require_create_schema(ctx.session, create.schema, owner);
    catalog.insert_schema(create.schema, owner);
    catalog.grant_schema_owner_privileges(create.schema, owner);
}

}  // namespace db2lite_ddl
