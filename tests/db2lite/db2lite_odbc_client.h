// Tests talk to db2lite as clients do, through unixODBC.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A thin client over unixODBC's wide-character calls, as the tests use it: it keeps the
// handles' lifetimes and reads diagnostics and results into plain strings.
namespace db2lite_client {

std::u16string wide(std::string_view utf8);
std::string narrow(const std::u16string& utf16);
SQLWCHAR* sqlw(std::u16string& text);

struct diagnostic {
    std::string state;
    SQLINTEGER native = 0;
    std::string message;
    SQLLEN row = 0;
};

std::vector<diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle);

class environment {
  public:
    environment();
    ~environment();
    environment(const environment&) = delete;
    environment& operator=(const environment&) = delete;
    SQLHENV handle() const { return env_; }

  private:
    SQLHENV env_ = SQL_NULL_HENV;
};

class connection {
  public:
    explicit connection(environment& env);
    ~connection();
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    SQLRETURN connect(const std::string& dsn, const std::string& user, const std::string& password);
    SQLRETURN driver_connect(const std::string& text, std::string* completed = nullptr);
    SQLRETURN set_autocommit(bool on);
    SQLRETURN end_transaction(bool commit);
    std::vector<diagnostic> diag() const { return diagnostics(SQL_HANDLE_DBC, dbc_); }
    SQLHDBC handle() const { return dbc_; }
    bool connected() const { return connected_; }

  private:
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

using row = std::vector<std::optional<std::string>>;

class statement {
  public:
    explicit statement(connection& dbc);
    ~statement();
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    SQLRETURN exec(const std::string& sql);
    SQLRETURN prepare(const std::string& sql);
    SQLRETURN execute();
    SQLRETURN set_attr(SQLINTEGER attribute, SQLULEN value);
    SQLRETURN set_attr_pointer(SQLINTEGER attribute, void* value);
    // Every remaining row, each value through SQLGetData as wide text (NULL: nullopt).
    std::vector<row> rows();
    SQLRETURN close();
    std::vector<diagnostic> diag() const { return diagnostics(SQL_HANDLE_STMT, stmt_); }
    SQLHSTMT handle() const { return stmt_; }

  private:
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

// "SQLSTATE native message" of the first record, for assertion messages.
std::string describe(const std::vector<diagnostic>& records);

}  // namespace db2lite_client
