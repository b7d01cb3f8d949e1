#pragma once

#include <sql.h>

#include <cstdint>
#include <string>
#include <vector>

// A plain ODBC client through the driver manager, for reading back what a conversion
// wrote: values come in their own kinds so that tests compare numbers as numbers and
// bytes as bytes.
struct db_cell {
    enum kind_t { null, integer, floating, text, bytes } kind = null;
    std::int64_t integer_value = 0;
    double floating_value = 0;
    // UTF-8 for text (decimals, dates and times included); raw for bytes.
    std::string text_value;

    bool is_null() const noexcept { return kind == null; }
};

using db_row = std::vector<db_cell>;

struct db_result {
    std::vector<std::string> columns;
    std::vector<SQLSMALLINT> sql_types;
    std::vector<db_row> rows;
};

class odbc_session {
  public:
    // Connects to a data source; a refused connection raises std::runtime_error with the
    // driver's diagnostics.
    odbc_session(const std::string& dsn, const std::string& user, const std::string& password);
    ~odbc_session();
    odbc_session(const odbc_session&) = delete;
    odbc_session& operator=(const odbc_session&) = delete;

    db_result query(const std::string& sql);
    void execute(const std::string& sql);
    // The first column of the first row as an integer (a count).
    std::int64_t scalar(const std::string& sql);

  private:
    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
};

// Lowercase hex of bytes, as the manifests write binary values.
std::string to_hex(const std::string& bytes);
