#include "db2/cli/db2_connection.h"

#include "db2/cli/db2_diagnostics.h"
#include "db2/cli/db2_exception.h"
#include "db2/cli/db2_statement.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

// The trace lines keep the engine's name: the connection is the engine's own half.

namespace {

// DB2 names are at most 128 characters; one more for the terminator.
constexpr std::size_t name_capacity = 129;

// What the trace shows of a password: never its text.
const char16_t* masked(const std::u16string& password) {
    return password.empty() ? u"" : u"***";
}

}  // namespace

db2_connection::~db2_connection() {
    release_handles();
}

void db2_connection::release_handles() noexcept {
    if (connected_) {
        SQLDisconnect(connection_);
        connected_ = false;
    }
    if (connection_ != SQL_NULL_HDBC) {
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        connection_ = SQL_NULL_HDBC;
    }
    if (environment_ != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        environment_ = SQL_NULL_HENV;
    }
    initialized_ = false;
}

void db2_connection::initialize() {
    TK_TRACE(2, "db2_engine::initialize");
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_) != SQL_SUCCESS) {
        environment_ = SQL_NULL_HENV;
        throw db2_exception(
            "Cannot find DB2 environment. Make sure you have valid DB2 installation on your "
            "system");
    }
    try {
        db2_check_err(
            SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, db2_attr_value(SQL_OV_ODBC3), 0),
            SQL_HANDLE_ENV, environment_);
        db2_check_err(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_), SQL_HANDLE_ENV,
                      environment_);
        // Held by the driver manager until the driver is loaded: an integer attribute must
        // say so, a positive length would be taken for a string.
        db2_check_err(SQLSetConnectAttrW(connection_, SQL_ATTR_CONNECTTYPE,
                                         db2_attr_value(SQL_CONCURRENT_TRANS), SQL_IS_INTEGER),
                      SQL_HANDLE_DBC, connection_);
    } catch (...) {
        release_handles();
        throw;
    }
    initialized_ = true;
}

void db2_connection::connect(const std::u16string& database, const std::u16string& user,
                             const std::u16string& password) {
    TK_WTRACE(2, u"db2_engine::connect(%s,%s,%s)", database.c_str(), user.c_str(),
              masked(password));
    if (!initialized_) {
        initialize();
    }
    if (connected_) {
        TK_TRACE(2, "Connection was established already - disconnecting...");
        SQLDisconnect(connection_);
        connected_ = false;
    }
    db2_check_err(SQLConnectW(connection_, db2_sqlw(database), SQL_NTS, db2_sqlw(user), SQL_NTS,
                              db2_sqlw(password), SQL_NTS),
                  SQL_HANDLE_DBC, connection_);
    connected_ = true;
    TK_TRACE(1, "The connection has been established");
    database_ = database;
    user_ = user;
    password_ = password;
}

SQLHDBC db2_connection::handle() const {
    if (!initialized_) {
        throw tk_mail_assertion("db2_engi", __LINE__);
    }
    return connection_;
}

void db2_connection::find_tables(const std::u16string& schema_pattern,
                                 const std::u16string& table_pattern,
                                 std::vector<std::u16string>& out, bool exact_schema) const {
    TK_WTRACE(2, u"schema_pattern=%s, table_pattern=%s", schema_pattern.c_str(),
              table_pattern.c_str());
    if (schema_pattern.empty()) {
        throw tk_mail_assertion("db2_engi", __LINE__);
    }
    const bool list_schemas = schema_pattern[0] == u'%';
    db2_statement statement(handle());
    if (list_schemas) {
        statement.check(SQLTablesW(statement.handle(), nullptr, 0, db2_sqlw(schema_pattern),
                                   SQL_NTS, nullptr, 0, nullptr, 0));
    } else {
        static const std::u16string table_type = u"TABLE";
        statement.check(SQLTablesW(statement.handle(), nullptr, 0, db2_sqlw(schema_pattern),
                                   SQL_NTS, db2_sqlw(table_pattern), SQL_NTS, db2_sqlw(table_type),
                                   SQL_NTS));
    }
    SQLWCHAR schema[name_capacity] = {};
    SQLWCHAR table[name_capacity] = {};
    SQLLEN schema_indicator = 0;
    SQLLEN table_indicator = 0;
    statement.check(
        SQLBindCol(statement.handle(), 2, SQL_C_WCHAR, schema, sizeof schema, &schema_indicator));
    statement.check(
        SQLBindCol(statement.handle(), 3, SQL_C_WCHAR, table, sizeof table, &table_indicator));
    for (;;) {
        const SQLRETURN code = SQLFetch(statement.handle());
        if (code == SQL_NO_DATA) {
            break;
        }
        statement.check(code);
        const bool schema_null = schema_indicator == SQL_NULL_DATA;
        const char16_t* found = nullptr;
        if (list_schemas) {
            found = schema_null ? u"" : db2_u16(schema);
        } else {
            if (exact_schema && (schema_null || schema_pattern != db2_u16(schema))) {
                continue;
            }
            found = table_indicator == SQL_NULL_DATA ? u"" : db2_u16(table);
        }
        TK_WTRACE(1, u"Found: %s", found);
        out.emplace_back(found);
    }
}

void db2_connection::execute(const std::u16string& sql) const {
    if (!initialized_) {
        throw tk_mail_assertion("db2_engi", __LINE__);
    }
    db2_statement statement(handle());
    statement.exec_direct(sql);
}

std::int32_t db2_connection::get_records_count(const std::u16string& table) const {
    try {
        db2_statement statement(handle());
        statement.exec_direct(u"SELECT count(*) FROM " + table);
        // COUNT(*) is an INTEGER.
        return static_cast<std::int32_t>(statement.fetch_number().value_or(0));
    } catch (const db2_exception&) {
        return 0;
    }
}

bool db2_connection::is_alive() const {
    if (!connected_) {
        return false;
    }
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (SQL_SUCCEEDED(SQLGetConnectAttrW(connection_, SQL_ATTR_CONNECTION_DEAD, &dead,
                                         SQL_IS_UINTEGER, nullptr)) &&
        dead == SQL_CD_TRUE) {
        return false;
    }
    try {
        db2_statement statement(connection_);
        statement.exec_direct(u"SELECT 1 FROM SYSIBM.SYSDUMMY1");
        return statement.fetch_number().has_value();
    } catch (const db2_exception& e) {
        TK_TRACE(3, "The connection does not work: %s", e.what());
        return false;
    }
}
