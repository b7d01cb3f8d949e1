// Checking handles, diagnostics records, and what a statement forgets when it moves on.
#include "odbc/handles/db2lite_odbc_handles.h"

#include <algorithm>

#include "engine/errors/db2lite_messages.h"

void db2lite_diagnostics::add(const db2lite_error& error, SQLINTEGER column) {
    db2lite_diag_record record;
    record.state = error.odbc_state();
    record.native = error.native_error();
    record.message = error.message();
    if (error.row_number() > 0) {
        record.row_number = static_cast<SQLLEN>(error.row_number());
    }
    record.column_number = column;
    records.push_back(std::move(record));
}

void db2lite_odbc_statement::reset_getdata() {
    getdata_column = 0;
    getdata_bytes.clear();
    getdata_offset = 0;
    getdata_fixed_done = false;
}

void db2lite_odbc_statement::close_cursor() {
    result.reset();
    rowset_rows = 0;
    position = 0;
    has_row = false;
    rows_read = 0;
    rowset_cells.clear();
    reset_getdata();
}

db2lite_connection& db2lite_odbc_statement::engine() const {
    if (!connection->engine) {
        throw db2lite_msg::connection_not_open();
    }
    return *connection->engine;
}

void db2lite_odbc_statement::forget_prepared() {
    close_cursor();
    prepared.reset();
    described_valid = false;
    row_count = -1;
}

void db2lite_odbc_statement::reset_parameters_state() {
    pending.clear();
    pending_at = 0;
    need_data = false;
    pending_started = false;
}

db2lite_odbc_environment* db2lite_env_of(SQLHANDLE handle) {
    auto* env = static_cast<db2lite_odbc_environment*>(handle);
    return env != nullptr && env->magic == db2lite_odbc_environment::kind ? env : nullptr;
}

db2lite_odbc_connection* db2lite_dbc_of(SQLHANDLE handle) {
    auto* dbc = static_cast<db2lite_odbc_connection*>(handle);
    return dbc != nullptr && dbc->magic == db2lite_odbc_connection::kind ? dbc : nullptr;
}

db2lite_odbc_statement* db2lite_stmt_of(SQLHANDLE handle) {
    auto* stmt = static_cast<db2lite_odbc_statement*>(handle);
    return stmt != nullptr && stmt->magic == db2lite_odbc_statement::kind ? stmt : nullptr;
}

db2lite_odbc_handle* db2lite_handle_of(SQLSMALLINT type, SQLHANDLE handle) {
    switch (type) {
        case SQL_HANDLE_ENV:
            return db2lite_env_of(handle);
        case SQL_HANDLE_DBC:
            return db2lite_dbc_of(handle);
        case SQL_HANDLE_STMT:
            return db2lite_stmt_of(handle);
        default:
            return nullptr;
    }
}

void db2lite_free_statement(db2lite_odbc_statement* stmt) {
    auto& list = stmt->connection->statements;
    list.erase(std::remove(list.begin(), list.end(), stmt), list.end());
    stmt->close_cursor();
    stmt->prepared.reset();
    stmt->magic = 0;
    delete stmt;
}

SQLRETURN db2lite_drop_statement(SQLHSTMT handle) {
    db2lite_odbc_statement* stmt = db2lite_stmt_of(handle);
    if (stmt == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    std::lock_guard<std::recursive_mutex> lock(stmt->connection->mutex);
    db2lite_free_statement(stmt);
    return SQL_SUCCESS;
}
