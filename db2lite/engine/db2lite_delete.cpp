#include <memory>
#include <string>
#include <vector>

#include "db2lite_bind.h"
#include "db2lite_data_change.h"
#include "db2lite_rewriter.h"
#include "db2lite_session.h"
#include "db2lite_statement_factory.h"

namespace {

// A searched DELETE.
class delete_statement : public db2lite_statement {
  public:
    delete_statement(db2lite_session& session, std::shared_ptr<const db2lite_parsed> parsed,
                     db2lite_delete ast)
        : session_(session), parsed_(std::move(parsed)), ast_(std::move(ast)) {
        build();
    }

    int parameter_count() const override { return parsed_->marker_count; }

    db2lite_execution execute(db2lite_parameters& parameters, bool atomic) override {
        if (session_.catalog().version() != version_) {
            build();
        }
        db2lite_session::statement_scope scope(session_, true);
        auto& functions = session_.functions();
        functions.begin_statement();
        db2lite_execution execution;
        sqlite3_stmt* stmt = stmt_.get();
        db2lite_run_parameter_rows(parameters, atomic, execution, [&](std::size_t r) {
            db2lite_bind_markers(stmt, markers_, parameters, r, scratch_);
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE) {
                sqlite3_reset(stmt);
                throw functions.take_error(session_.db(), rc);
            }
            const int deleted = sqlite3_changes(session_.db());
            sqlite3_reset(stmt);
            return deleted;
        });
        scope.commit();
        execution.no_data = execution.row_count == 0 && execution.row_errors.empty();
        return execution;
    }

  private:
    void build() {
        version_ = session_.catalog().version();
        const db2lite_table_def table = db2lite_change_target(session_, ast_.table);
        db2lite_rewriter rewriter(session_, *parsed_);
        rewriter.append("DELETE FROM");
        rewriter.target(table, ast_.correlation);
        if (!ast_.where.empty()) {
            rewriter.append(" WHERE ");
            rewriter.expression(ast_.where);
        }
        rewriter.verify_columns();
        rewriter.build_indexes_if_selective();
        markers_ = rewriter.markers();
        scratch_.assign(static_cast<std::size_t>(parsed_->marker_count), std::string());
        db2lite_guarded_prepare guard(session_.functions());
        stmt_ = db2lite_stmt(session_.db(), rewriter.text(), true);
    }

    db2lite_session& session_;
    std::shared_ptr<const db2lite_parsed> parsed_;
    db2lite_delete ast_;
    std::int64_t version_ = 0;
    std::vector<int> markers_;
    std::vector<std::string> scratch_;
    db2lite_stmt stmt_;
};

}  // namespace

std::unique_ptr<db2lite_statement> db2lite_make_delete(db2lite_session& session,
                                                       std::shared_ptr<const db2lite_parsed> parsed,
                                                       db2lite_delete del) {
    return std::make_unique<delete_statement>(session, std::move(parsed), std::move(del));
}
