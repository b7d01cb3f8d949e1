#include "db2/db2_engine.h"

#include "db2/db2_database.h"
#include "db2/db2_diagnostics.h"
#include "db2/db2_exception.h"
#include "db2/db2_in_validator.h"
#include "db2/db2_sql_name.h"
#include "db2/db2_statement.h"
#include "tk/tk_exception.h"
#include "tk/tk_string.h"
#include "tk/tk_trace_log.h"

namespace {

// DB2 names are at most 128 characters; one more for the terminator.
constexpr std::size_t name_capacity = 129;

// What the trace shows of a password: never its text.
const char16_t* masked(const std::u16string& password) {
    return password.empty() ? u"" : u"***";
}

}  // namespace

db2_engine::db2_engine() : in_validator_(std::make_unique<db2_in_validator>()) {
    TK_TRACE(2, "db2_engine::ctor");
}

db2_engine::~db2_engine() {
    TK_TRACE(2, "db2_engine::dtor");
    release_handles();
}

void db2_engine::release_handles() noexcept {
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

void db2_engine::initialize() {
    TK_TRACE(2, "db2_engine::initialize");
    if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_) != SQL_SUCCESS) {
        environment_ = SQL_NULL_HENV;
        throw db2_exception(
            "Cannot find DB2 environment. Make sure you have valid DB2 installation on your "
            "system");
    }
    try {
        check_err(SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION,
                                reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  SQL_HANDLE_ENV, environment_);
        check_err(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_), SQL_HANDLE_ENV,
                  environment_);
        // Held by the driver manager until the driver is loaded: an integer attribute must
        // say so, a positive length would be taken for a string.
        check_err(
            SQLSetConnectAttrW(connection_, SQL_ATTR_CONNECTTYPE,
                               reinterpret_cast<SQLPOINTER>(SQL_CONCURRENT_TRANS), SQL_IS_INTEGER),
            SQL_HANDLE_DBC, connection_);
    } catch (...) {
        release_handles();
        throw;
    }
    initialized_ = true;
}

void db2_engine::connect(const std::u16string& database, const std::u16string& user,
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
    check_err(SQLConnectW(connection_, db2_sqlw(database), SQL_NTS, db2_sqlw(user), SQL_NTS,
                          db2_sqlw(password), SQL_NTS),
              SQL_HANDLE_DBC, connection_);
    connected_ = true;
    TK_TRACE(1, "The connection has been established");
    database_ = database;
    user_ = user;
    password_ = password;
}

SQLRETURN db2_engine::check_err(SQLRETURN code, SQLSMALLINT handle_type, SQLHANDLE handle) {
    if (code == SQL_SUCCESS) {
        return code;
    }
    std::string text;
    for (const db2_diag_record& record : db2_read_diagnostics(handle_type, handle)) {
        text += db2_diag_text(record);
    }
    throw db2_exception(std::move(text));
}

SQLHDBC db2_engine::connection() const {
    if (!initialized_) {
        throw tk_mail_assertion("db2_engi", __LINE__);
    }
    return connection_;
}

std::vector<std::u16string> db2_engine::get_contents() {
    TK_TRACE(2, "db2_engine::get_contents");
    if (!connected_) {
        throw db2_exception("Not connected to DB2 server");
    }
    std::vector<std::u16string> schemas;
    find_tables(u"%", u"", schemas);
    return schemas;
}

void db2_engine::find_tables(const std::u16string& schema_pattern,
                             const std::u16string& table_pattern, std::vector<std::u16string>& out,
                             bool exact_schema) {
    TK_WTRACE(2, u"schema_pattern=%s, table_pattern=%s", schema_pattern.c_str(),
              table_pattern.c_str());
    if (schema_pattern.empty()) {
        throw tk_mail_assertion("db2_engi", __LINE__);
    }
    const bool list_schemas = schema_pattern[0] == u'%';
    db2_statement statement;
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

bool db2_engine::is_schema_exist(const std::u16string& name) {
    for (const std::u16string& schema : get_contents()) {
        if (schema == name) {
            return true;
        }
    }
    return is_schema_in_catalogue(name);
}

bool db2_engine::is_schema_in_catalogue(const std::u16string& name) {
    // A schema without tables has no rows in the table list, yet creating it again fails.
    try {
        db2_statement statement;
        const SQLHSTMT h = statement.handle();
        SQLLEN name_length = static_cast<SQLLEN>(name.size() * sizeof(char16_t));
        statement.check(SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                         name.size() + 1, 0, db2_sqlw(name), name_length,
                                         &name_length));
        statement.exec_direct(u"SELECT count(*) FROM SYSCAT.SCHEMATA WHERE SCHEMANAME = ?");
        return statement.fetch_number().value_or(0) > 0;
    } catch (const db2_exception&) {
        return false;
    }
}

void db2_engine::create_schema(const std::u16string& name) {
    execute(u"CREATE SCHEMA " + db2_quoted(tk_wstring::to_upper(name)));
}

void db2_engine::execute(const std::u16string& sql) {
    if (!initialized_) {
        throw tk_mail_assertion("db2_engi", __LINE__);
    }
    db2_statement statement;
    statement.exec_direct(sql);
}

std::int32_t db2_engine::get_records_count(const std::u16string& table) {
    try {
        db2_statement statement;
        statement.exec_direct(u"SELECT count(*) FROM " + table);
        // COUNT(*) is an INTEGER.
        return static_cast<std::int32_t>(statement.fetch_number().value_or(0));
    } catch (const db2_exception&) {
        return 0;
    }
}

std::unique_ptr<db2_database> db2_engine::open_db(const std::u16string& schema,
                                                  const std::u16string& user,
                                                  const std::u16string& password) {
    TK_WTRACE(2, u"db2_engine::open_db( %s, %s, %s )", schema.c_str(), user.c_str(),
              masked(password));
    return std::make_unique<db2_database>(schema);
}
