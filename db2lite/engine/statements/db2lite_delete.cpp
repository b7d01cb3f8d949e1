// DELETE.
#include <memory>

#include "engine/execution/db2lite_session.h"
#include "engine/sql/db2lite_rewriter.h"
#include "engine/statements/db2lite_data_change.h"
#include "engine/statements/db2lite_statement_factory.h"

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
        db2lite_run_parameter_rows(parameters, atomic, execution, [&](std::size_t r) {
            return searched_.run(session_.db(), parameters, r,
                                 [&](int rc) { return functions.take_error(session_.db(), rc); });
        });
        scope.commit();
        execution.no_data = execution.row_count == 0 && execution.row_errors.empty();
        return execution;
    }

  private:
    void build() {
        version_ = session_.catalog().version();
        const db2lite_table_def table =
            db2lite_change_target(session_, ast_.table, "deleteauth", "DELETE");
        db2lite_rewriter rewriter(session_, *parsed_);
        rewriter.append("DELETE FROM");
        rewriter.target(table, ast_.correlation);
        searched_.prepare(session_, parsed_->marker_count, rewriter, ast_.where, table);
    }

    db2lite_session& session_;
    std::shared_ptr<const db2lite_parsed> parsed_;
    db2lite_delete ast_;
    std::int64_t version_ = 0;
    db2lite_searched_change searched_;
};

}  // namespace

std::unique_ptr<db2lite_statement> db2lite_make_delete(db2lite_session& session,
                                                       std::shared_ptr<const db2lite_parsed> parsed,
                                                       db2lite_delete del) {
    return std::make_unique<delete_statement>(session, std::move(parsed), std::move(del));
}
