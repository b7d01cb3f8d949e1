#include "db2/cli/db2_statement.h"

#include <algorithm>

#include "db2/cli/db2_diagnostics.h"

db2_statement::db2_statement(SQLHDBC connection) {
    db2_check_err(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_), SQL_HANDLE_DBC,
                  connection);
}

db2_statement::~db2_statement() {
    release();
}

SQLRETURN db2_statement::check(SQLRETURN code) const {
    return db2_check_err(code, SQL_HANDLE_STMT, handle_);
}

void db2_statement::exec_direct(const std::u16string& sql) {
    check(SQLExecDirectW(handle_, db2_sqlw(sql), SQL_NTS));
}

std::optional<std::int64_t> db2_statement::fetch_number() {
    std::int64_t number = 0;
    SQLLEN indicator = 0;
    check(SQLBindCol(handle_, 1, SQL_C_SBIGINT, &number, 0, &indicator));
    if (SQLFetch(handle_) != SQL_SUCCESS || indicator == SQL_NULL_DATA) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::u16string> db2_statement::fetch_text() {
    char16_t text[256] = {};
    SQLLEN indicator = 0;
    check(SQLBindCol(handle_, 1, SQL_C_WCHAR, text, sizeof text, &indicator));
    if (SQLFetch(handle_) != SQL_SUCCESS || indicator == SQL_NULL_DATA || indicator < 0) {
        return std::nullopt;
    }
    const auto units = std::min<std::size_t>(static_cast<std::size_t>(indicator) / 2, 255);
    return std::u16string(text, units);
}

void db2_statement::release() noexcept {
    if (handle_ == SQL_NULL_HSTMT) {
        return;
    }
    SQLFreeStmt(handle_, SQL_CLOSE);
    SQLFreeStmt(handle_, SQL_UNBIND);
    SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    handle_ = SQL_NULL_HSTMT;
}
