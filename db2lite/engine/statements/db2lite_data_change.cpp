// The target table of a data-change statement and the searched change's SQLite statement.
#include "engine/statements/db2lite_data_change.h"

#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"
#include "engine/sql/db2lite_rewriter.h"
#include "engine/statements/db2lite_authorization.h"

db2lite_table_def db2lite_change_target(db2lite_session& session, const db2lite_object_name& name,
                                        std::string_view privilege, std::string_view operation) {
    db2lite_table_def table = session.defined_table(name.schema, name.name);
    if (table.type != 'T') {
        throw db2lite_msg::read_only_target();
    }
    db2lite_authorization::require_table(session, table, privilege, operation);
    return table;
}

void db2lite_searched_change::prepare(db2lite_session& session, int marker_count,
                                      db2lite_rewriter& rewriter, db2lite_token_range where,
                                      const db2lite_table_def& target) {
    if (!where.empty()) {
        rewriter.append(" WHERE ");
        rewriter.expression(where);
    }
    rewriter.verify_columns();
    db2lite_authorization::require_select(session, rewriter.tables(), &target);
    rewriter.build_indexes_if_selective();
    markers_ = rewriter.markers();
    scratch_.assign(static_cast<std::size_t>(marker_count), std::string());
    db2lite_guarded_prepare guard(session.functions());
    stmt_ = db2lite_stmt(session.db(), rewriter.text(), true);
}
