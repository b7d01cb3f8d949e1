// Result sets in memory and over SQLite statements.
#include "engine/execution/db2lite_result.h"

#include "engine/storage/db2lite_sqlite.h"

bool db2lite_memory_result::next() {
    if (!started_) {
        started_ = true;
        current_ = 0;
    } else if (current_ < rows_.size()) {
        ++current_;
    }
    return current_ < rows_.size();
}

db2lite_cell db2lite_memory_result::cell(int column) const {
    if (current_ >= rows_.size()) {
        return {};
    }
    return rows_[current_][static_cast<std::size_t>(column)].view();
}

db2lite_sqlite_result::db2lite_sqlite_result(sqlite3_stmt* stmt,
                                             std::vector<db2lite_result_column> columns,
                                             bool has_first_row,
                                             db2lite_function_context* functions)
    : stmt_(stmt), functions_(functions), pending_first_(has_first_row), done_(!has_first_row) {
    columns_ = std::move(columns);
}

db2lite_sqlite_result::~db2lite_sqlite_result() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool db2lite_sqlite_result::next() {
    if (done_) {
        return false;
    }
    if (pending_first_) {
        pending_first_ = false;
        return true;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    done_ = true;
    if (rc != SQLITE_DONE) {
        const db2lite_error error = functions_->take_error(sqlite3_db_handle(stmt_), rc);
        sqlite3_reset(stmt_);
        throw error;
    }
    return false;
}

db2lite_cell db2lite_sqlite_result::cell(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return db2lite_cell::of_integer(sqlite3_column_int64(stmt_, column));
        case SQLITE_FLOAT:
            return db2lite_cell::of_real(sqlite3_column_double(stmt_, column));
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
            const int n = sqlite3_column_bytes(stmt_, column);
            return db2lite_cell::of_text(std::string_view(p, static_cast<std::size_t>(n)));
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
            const int n = sqlite3_column_bytes(stmt_, column);
            return db2lite_cell::of_blob(
                std::string_view(p == nullptr ? "" : p, static_cast<std::size_t>(n)));
        }
        default:
            return db2lite_cell::of_null();
    }
}
