// The tests' ODBC client.
#include "db2lite_odbc_client.h"

#include <stdexcept>

#include "engine/values/db2lite_utf.h"

namespace db2lite_client {

std::u16string wide(std::string_view utf8) {
    return db2lite_utf::to_utf16(utf8);
}

std::string narrow(const std::u16string& utf16) {
    return db2lite_utf::to_utf8(utf16);
}

SQLWCHAR* sqlw(std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

std::vector<diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<diagnostic> out;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        if (SQLGetDiagRecW(type, handle, i, state, &native, message, 2048, &length) !=
            SQL_SUCCESS) {
            break;
        }
        diagnostic d;
        d.state = narrow(std::u16string(reinterpret_cast<char16_t*>(state)));
        d.native = native;
        d.message = narrow(std::u16string(reinterpret_cast<char16_t*>(message)));
        SQLLEN row = 0;
        if (type == SQL_HANDLE_STMT &&
            SQL_SUCCEEDED(
                SQLGetDiagFieldW(type, handle, i, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr))) {
            d.row = row;
        }
        out.push_back(std::move(d));
    }
    return out;
}

std::string describe(const std::vector<diagnostic>& records) {
    if (records.empty()) {
        return "(no diagnostics)";
    }
    return records[0].state + " " + std::to_string(records[0].native) + " " + records[0].message;
}

environment::environment() {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
        throw std::runtime_error("no ODBC environment");
    }
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

environment::~environment() {
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

connection::connection(environment& env) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env.handle(), &dbc_))) {
        throw std::runtime_error("no ODBC connection handle");
    }
}

connection::~connection() {
    if (connected_) {
        SQLDisconnect(dbc_);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
}

SQLRETURN connection::connect(const std::string& dsn, const std::string& user,
                              const std::string& password) {
    std::u16string d = wide(dsn);
    std::u16string u = wide(user);
    std::u16string p = wide(password);
    const SQLRETURN rc = SQLConnectW(dbc_, sqlw(d), SQL_NTS, sqlw(u), SQL_NTS, sqlw(p), SQL_NTS);
    connected_ = SQL_SUCCEEDED(rc);
    return rc;
}

SQLRETURN connection::driver_connect(const std::string& text, std::string* completed) {
    std::u16string in = wide(text);
    SQLWCHAR out[1024] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, sqlw(in), SQL_NTS, out, 1024, &length,
                                           SQL_DRIVER_NOPROMPT);
    connected_ = SQL_SUCCEEDED(rc);
    if (completed != nullptr) {
        *completed = narrow(std::u16string(reinterpret_cast<char16_t*>(out)));
    }
    return rc;
}

SQLRETURN connection::set_autocommit(bool on) {
    return SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                  on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                              SQL_IS_UINTEGER);
}

SQLRETURN connection::end_transaction(bool commit) {
    return SQLEndTran(SQL_HANDLE_DBC, dbc_, commit ? SQL_COMMIT : SQL_ROLLBACK);
}

statement::statement(connection& dbc) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc.handle(), &stmt_))) {
        throw std::runtime_error("no ODBC statement handle");
    }
}

statement::~statement() {
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

SQLRETURN statement::exec(const std::string& sql) {
    SQLFreeStmt(stmt_, SQL_CLOSE);
    std::u16string text = wide(sql);
    return SQLExecDirectW(stmt_, sqlw(text), SQL_NTS);
}

SQLRETURN statement::prepare(const std::string& sql) {
    SQLFreeStmt(stmt_, SQL_CLOSE);
    std::u16string text = wide(sql);
    return SQLPrepareW(stmt_, sqlw(text), SQL_NTS);
}

SQLRETURN statement::execute() {
    return SQLExecute(stmt_);
}

SQLRETURN statement::set_attr(SQLINTEGER attribute, SQLULEN value) {
    return SQLSetStmtAttrW(stmt_, attribute, reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER);
}

SQLRETURN statement::set_attr_pointer(SQLINTEGER attribute, void* value) {
    return SQLSetStmtAttrW(stmt_, attribute, value, SQL_IS_POINTER);
}

std::vector<row> statement::rows() {
    std::vector<row> out;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt_, &columns);
    while (SQL_SUCCEEDED(SQLFetch(stmt_))) {
        row r;
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            std::u16string value;
            bool is_null = false;
            while (true) {
                char16_t buffer[512];
                SQLLEN indicator = 0;
                const SQLRETURN rc =
                    SQLGetData(stmt_, c, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
                if (rc == SQL_NO_DATA) {
                    break;
                }
                if (!SQL_SUCCEEDED(rc)) {
                    throw std::runtime_error("SQLGetData: " + describe(diag()));
                }
                if (indicator == SQL_NULL_DATA) {
                    is_null = true;
                    break;
                }
                value += buffer;
                if (rc == SQL_SUCCESS) {
                    break;
                }
            }
            r.push_back(is_null ? std::nullopt : std::optional<std::string>(narrow(value)));
        }
        out.push_back(std::move(r));
    }
    SQLFreeStmt(stmt_, SQL_CLOSE);
    return out;
}

SQLRETURN statement::close() {
    return SQLFreeStmt(stmt_, SQL_CLOSE);
}

}  // namespace db2lite_client
