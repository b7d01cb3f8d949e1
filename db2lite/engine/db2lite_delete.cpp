#include <memory>
#include <string>
#include <vector>

#include "db2lite_bind.h"
#include "db2lite_messages.h"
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
        functions.statement_time = db2lite_datetime::now();
        functions.pending_error.reset();
        db2lite_execution execution;
        execution.row_count = 0;
        sqlite3_stmt* stmt = stmt_.get();
        for (std::size_t r = 0; r < parameters.rows(); ++r) {
            if (parameters.ignored(r)) {
                continue;
            }
            ++execution.rows_processed;
            try {
                sqlite3_reset(stmt);
                for (std::size_t k = 0; k < markers_.size(); ++k) {
                    db2lite_source_value value;
                    parameters.get(r, markers_[k], value);
                    db2lite_bind_source(stmt, static_cast<int>(k + 1), value,
                                        scratch_[static_cast<std::size_t>(markers_[k])]);
                }
                const int rc = sqlite3_step(stmt);
                if (rc != SQLITE_DONE) {
                    sqlite3_reset(stmt);
                    throw functions.take_error(session_.db(), rc);
                }
                execution.row_count += sqlite3_changes(session_.db());
                sqlite3_reset(stmt);
            } catch (db2lite_error& error) {
                error.set_row_number(static_cast<std::int64_t>(r + 1));
                if (atomic) {
                    throw;
                }
                execution.row_errors.push_back(std::move(error));
            }
        }
        scope.commit();
        execution.no_data = execution.row_count == 0 && execution.row_errors.empty();
        return execution;
    }

  private:
    void build() {
        version_ = session_.catalog().version();
        const std::string& schema = session_.schema_or_current(ast_.table.schema);
        auto table = session_.catalog().table(schema, ast_.table.name);
        if (!table) {
            throw db2lite_msg::undefined_name(db2lite_msg::qualified(schema, ast_.table.name),
                                              db2lite_msg::object_kind::table);
        }
        if (table->type != 'T') {
            throw db2lite_msg::read_only_target();
        }
        db2lite_rewriter rewriter(session_, *parsed_);
        rewriter.append("DELETE FROM");
        rewriter.target(*table, ast_.correlation);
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
