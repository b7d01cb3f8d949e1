// The prepared statement of every DDL statement, SET SCHEMA, COMMIT and ROLLBACK.
#include <memory>
#include <variant>

#include "engine/execution/db2lite_session.h"
#include "engine/statements/db2lite_ddl.h"
#include "engine/statements/db2lite_statement_factory.h"

namespace {

// DDL and the statements that act on the session (SET SCHEMA, COMMIT, ROLLBACK). DB2 checks
// a DDL statement when it runs, so preparing one only keeps it.
class ddl_statement : public db2lite_statement {
  public:
    ddl_statement(db2lite_session& session, std::shared_ptr<const db2lite_parsed> parsed,
                  db2lite_ast ast)
        : session_(session), parsed_(std::move(parsed)), ast_(std::move(ast)) {}

    int parameter_count() const override { return 0; }

    db2lite_execution execute(db2lite_parameters&, bool) override {
        db2lite_execution execution;
        execution.rows_processed = 1;
        if (const auto* set = std::get_if<db2lite_set_schema>(&ast_)) {
            // Not under transaction control, and not checked against the catalog.
            session_.set_current_schema(set->schema.empty() ? session_.user() : set->schema);
            return execution;
        }
        if (const auto* transaction = std::get_if<db2lite_transaction>(&ast_)) {
            if (transaction->commit) {
                session_.commit();
            } else {
                session_.rollback();
            }
            return execution;
        }
        db2lite_session::statement_scope scope(session_, true);
        db2lite_ddl_context ctx{session_, *parsed_, execution.warnings};
        if (const auto* create = std::get_if<db2lite_create_table>(&ast_)) {
            db2lite_ddl::create_table(ctx, *create);
        } else if (const auto* index = std::get_if<db2lite_create_index>(&ast_)) {
            db2lite_ddl::create_index(ctx, *index);
        } else if (const auto* schema = std::get_if<db2lite_create_schema>(&ast_)) {
            db2lite_ddl::create_schema(ctx, *schema);
        } else if (const auto* alter = std::get_if<db2lite_alter_table>(&ast_)) {
            db2lite_ddl::alter_table(ctx, *alter);
        } else if (const auto* drop = std::get_if<db2lite_drop>(&ast_)) {
            db2lite_ddl::drop(ctx, *drop);
        } else if (const auto* comment = std::get_if<db2lite_comment>(&ast_)) {
            db2lite_ddl::comment(ctx, *comment);
        } else if (const auto* grant = std::get_if<db2lite_grant>(&ast_)) {
            db2lite_ddl::grant(ctx, *grant);
        }
        session_.catalog().bump_version();
        scope.commit();
        return execution;
    }

  private:
    db2lite_session& session_;
    std::shared_ptr<const db2lite_parsed> parsed_;
    db2lite_ast ast_;
};

}  // namespace

std::unique_ptr<db2lite_statement> db2lite_make_ddl(db2lite_session& session,
                                                    std::shared_ptr<const db2lite_parsed> parsed,
                                                    db2lite_ast ast) {
    return std::make_unique<ddl_statement>(session, std::move(parsed), std::move(ast));
}
