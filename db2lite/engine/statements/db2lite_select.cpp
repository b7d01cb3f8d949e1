// Queries: SELECT, WITH and VALUES.
#include <memory>

#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"
#include "engine/sql/db2lite_rewriter.h"
#include "engine/statements/db2lite_authorization.h"
#include "engine/statements/db2lite_bind.h"
#include "engine/statements/db2lite_describe.h"
#include "engine/statements/db2lite_statement_factory.h"

namespace {

// SELECT, VALUES and WITH queries: rewritten once into SQLite text, run with the
// parameters bound, read through a cursor that stays open until the application closes it.
class query_statement : public db2lite_statement {
  public:
    query_statement(db2lite_session& session, std::shared_ptr<const db2lite_parsed> parsed,
                    db2lite_query query)
        : session_(session), parsed_(std::move(parsed)), query_(query) {
        build();
    }

    int parameter_count() const override { return parsed_->marker_count; }
    bool is_query() const override { return true; }

    std::vector<db2lite_result_column> describe() override {
        return named(db2lite_describe(stmt_.get(), tables_, false));
    }

    db2lite_execution execute(db2lite_parameters& parameters, bool) override {
        if (parameters.rows() > 1) {
            throw db2lite_msg::driver_not_capable();
        }
        if (session_.catalog().version() != version_) {
            build();
        }
        db2lite_session::statement_scope scope(session_, false);
        auto& functions = session_.functions();
        functions.begin_statement();
        sqlite3_stmt* stmt = stmt_.get();
        db2lite_bind_markers(stmt, markers_, parameters, 0, scratch_);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            const db2lite_error error = functions.take_error(session_.db(), rc);
            sqlite3_reset(stmt);
            throw error;
        }
        scope.commit();
        const bool has_row = rc == SQLITE_ROW;
        db2lite_execution execution;
        execution.rows_processed = 1;
        execution.result = std::make_unique<db2lite_sqlite_result>(
            stmt, named(db2lite_describe(stmt, tables_, has_row)), has_row, &functions);
        return execution;
    }

  private:
    // DB2 names the columns of a VALUES statement by their position, as unnamed expressions.
    std::vector<db2lite_result_column> named(std::vector<db2lite_result_column> columns) const {
        if (parsed_->tokens[query_.range.begin].is_word("VALUES")) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                columns[i].name = std::to_string(i + 1);
            }
        }
        return columns;
    }

    void build() {
        version_ = session_.catalog().version();
        db2lite_rewriter rewriter(session_, *parsed_);
        rewriter.query(query_.range, true);
        rewriter.verify_columns();
        rewriter.build_indexes_if_selective();
        markers_ = rewriter.markers();
        tables_ = rewriter.tables();
        db2lite_authorization::require_select(session_, tables_);
        scratch_.assign(static_cast<std::size_t>(parsed_->marker_count), std::string());
        db2lite_guarded_prepare guard(session_.functions());
        stmt_ = db2lite_stmt(session_.db(), rewriter.text(), true);
    }

    db2lite_session& session_;
    std::shared_ptr<const db2lite_parsed> parsed_;
    db2lite_query query_;
    std::int64_t version_ = 0;
    std::vector<int> markers_;
    std::vector<db2lite_table_def> tables_;
    std::vector<std::string> scratch_;
    db2lite_stmt stmt_;
};

}  // namespace

std::unique_ptr<db2lite_statement> db2lite_make_query(db2lite_session& session,
                                                      std::shared_ptr<const db2lite_parsed> parsed,
                                                      const db2lite_query& query) {
    return std::make_unique<query_statement>(session, std::move(parsed), query);
}
