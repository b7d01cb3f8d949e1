// What INSERT, UPDATE and DELETE share.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/catalog/db2lite_catalog_types.h"
#include "engine/errors/db2lite_error.h"
#include "engine/execution/db2lite_statement.h"
#include "engine/sql/db2lite_ast.h"
#include "engine/statements/db2lite_bind.h"
#include "engine/storage/db2lite_sqlite.h"

class db2lite_rewriter;
class db2lite_session;

// What INSERT, UPDATE and DELETE share: the table they write and the run over the
// parameter rows of one execution.

// The table a data-change statement writes: SQL0204N when it is not defined, SQL0150N when
// it is a view, SQL0551N when the user lacks the privilege (a SYSCAT.TABAUTH column) for
// `operation`.
db2lite_table_def db2lite_change_target(db2lite_session& session, const db2lite_object_name& name,
                                        std::string_view privilege, std::string_view operation);

// Runs `run_row(r)`, which returns the rows it changed, for every parameter row the
// application did not set aside. A failing row carries its number (from 1); when `atomic`
// it ends the execution (the caller's statement scope undoes the rows before it), otherwise
// it is kept in `row_errors` and the next row runs. A template, not a callback, because the
// insert of every row comes through here.
template <class RunRow>
void db2lite_run_parameter_rows(db2lite_parameters& parameters, bool atomic,
                                db2lite_execution& execution, RunRow&& run_row) {
    execution.row_count = 0;
    const std::size_t row_total = parameters.rows();
    for (std::size_t r = 0; r < row_total; ++r) {
        if (parameters.ignored(r)) {
            continue;
        }
        ++execution.rows_processed;
        try {
            execution.row_count += run_row(r);
        } catch (db2lite_error& error) {
            error.set_row_number(static_cast<std::int64_t>(r + 1));
            if (atomic || error.ends_statement()) {
                throw;
            }
            execution.row_errors.push_back(std::move(error));
        }
    }
}

// The SQLite statement of a searched UPDATE or DELETE.
class db2lite_searched_change {
  public:
    // Ends the text `rewriter` holds with the WHERE clause and prepares it; SELECT is
    // needed on every table it reads besides the target.
    void prepare(db2lite_session& session, int marker_count, db2lite_rewriter& rewriter,
                 db2lite_token_range where, const db2lite_table_def& target);

    // Runs it for parameter row `row` and returns the rows it changed; a failed step resets
    // the statement and raises what `failure(rc)` makes of it.
    template <class Failure>
    int run(sqlite3* db, db2lite_parameters& parameters, std::size_t row, Failure&& failure) {
        sqlite3_stmt* stmt = stmt_.get();
        db2lite_bind_markers(stmt, markers_, parameters, row, scratch_);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) {
            sqlite3_reset(stmt);
            throw failure(rc);
        }
        const int changed = sqlite3_changes(db);
        sqlite3_reset(stmt);
        return changed;
    }

  private:
    std::vector<int> markers_;
    std::vector<std::string> scratch_;
    db2lite_stmt stmt_;
};
