// GRANT and REVOKE: DB2's rules for who may give and take which privilege.
//  - A table privilege is granted by DBADM, by a holder of CONTROL on the table (any
//    privilege but CONTROL), or by a holder of that privilege WITH GRANT OPTION; CONTROL
//    only by DBADM. GRANT ALL grants what the grantor may grant, SQL0551N when nothing.
//  - It is revoked by DBADM or a holder of CONTROL (CONTROL itself only by DBADM), from
//    every grantor at once; SQL0556N when the grantee holds none of the privileges named.
//  - Schema privileges are granted by DBADM or a holder WITH GRANT OPTION (the schema's
//    owner), revoked only by DBADM (SQL0552N otherwise).
//  - Nobody grants to himself (SQL0554N).
#include <string>
#include <vector>

#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"
#include "engine/statements/db2lite_authorization.h"
#include "engine/statements/db2lite_ddl.h"

namespace {

const std::vector<std::string> all_table_privileges = {
    "alterauth", "deleteauth", "indexauth", "insertauth", "refauth", "selectauth", "updateauth"};

void check_grantees(db2lite_session& session, const db2lite_grant& grant) {
    if (grant.revoke) {
        return;
    }
    for (const auto& grantee : grant.grantees) {
        if (grantee.type == 'U' && grantee.name == session.user()) {
            throw db2lite_msg::grant_to_self();
        }
    }
}

void table_grant(db2lite_ddl_context& ctx, const db2lite_grant& grant) {
    db2lite_session& session = ctx.session;
    auto& catalog = session.catalog();
    const db2lite_table_def table =
        db2lite_ddl::user_table(ctx, grant.object, grant.revoke ? "REVOKE" : "GRANT");
    const std::string& user = session.user();
    const bool dbadm = db2lite_authorization::is_dbadm(session);
    const bool control =
        catalog.table_privilege(user, table.schema, table.name, "controlauth") != 'N';
    const std::vector<std::string>& named = grant.all ? all_table_privileges : grant.privileges;
    const char* operation = grant.revoke ? "REVOKE" : "GRANT";

    std::vector<std::string> granted;
    for (const std::string& privilege : named) {
        bool allowed = dbadm;
        if (!allowed && privilege != "controlauth") {
            allowed = control ||
                      (!grant.revoke &&
                       catalog.table_privilege(user, table.schema, table.name, privilege) == 'G');
        }
        if (allowed) {
            granted.push_back(privilege);
        } else if (!grant.all) {
            throw db2lite_msg::not_authorized_for(user, operation, table.qualified_name());
        }
    }
    if (granted.empty()) {
        throw db2lite_msg::not_authorized_for(user, grant.revoke ? "REVOKE" : "GRANT ***",
                                              table.qualified_name());
    }
    for (const auto& grantee : grant.grantees) {
        if (grant.revoke) {
            bool held = false;
            for (const std::string& privilege : granted) {
                held = catalog.revoke_table(grantee.name, grantee.type, table.schema, table.name,
                                            privilege) ||
                       held;
            }
            if (!held) {
                throw db2lite_msg::revoke_not_held(grantee.name);
            }
        } else {
            for (const std::string& privilege : granted) {
                // CONTROL has no grant option: it holds the right to grant.
                const char value =
                    grant.with_grant_option && privilege != "controlauth" ? 'G' : 'Y';
                catalog.grant_table(user, grantee.name, grantee.type, table.schema, table.name,
                                    privilege, value);
            }
        }
    }
}

void schema_grant(db2lite_ddl_context& ctx, const db2lite_grant& grant) {
    db2lite_session& session = ctx.session;
    auto& catalog = session.catalog();
    const std::string& schema = grant.object.name;
    if (!catalog.schema_exists(schema)) {
        throw db2lite_msg::undefined_name(schema, db2lite_msg::object_kind::schema);
    }
    if (schema == "SYSCAT" || schema == "SYSIBM") {
        throw db2lite_msg::system_object(grant.revoke ? "REVOKE" : "GRANT");
    }
    const std::string& user = session.user();
    const bool dbadm = db2lite_authorization::is_dbadm(session);
    if (grant.revoke) {
        if (!dbadm) {
            throw db2lite_msg::no_authority(user, "REVOKE");
        }
        for (const auto& grantee : grant.grantees) {
            bool held = false;
            for (const std::string& privilege : grant.privileges) {
                held = catalog.revoke_schema(grantee.name, grantee.type, schema, privilege) || held;
            }
            if (!held) {
                throw db2lite_msg::revoke_not_held(grantee.name);
            }
        }
        return;
    }
    for (const std::string& privilege : grant.privileges) {
        if (!dbadm && catalog.schema_privilege(user, schema, privilege) != 'G') {
            throw db2lite_msg::not_authorized_for(user, "GRANT", schema);
        }
    }
    for (const auto& grantee : grant.grantees) {
        for (const std::string& privilege : grant.privileges) {
            catalog.grant_schema(user, grantee.name, grantee.type, schema, privilege,
                                 grant.with_grant_option ? 'G' : 'Y');
        }
    }
}

}  // namespace

namespace db2lite_ddl {

void grant(db2lite_ddl_context& ctx, const db2lite_grant& grant) {
    check_grantees(ctx.session, grant);
    if (grant.on_schema) {
        schema_grant(ctx, grant);
    } else {
        table_grant(ctx, grant);
    }
}

}  // namespace db2lite_ddl
