#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dao/sql/common/jet_sql_types.h"

struct sqlite3_stmt;
struct jet_sql_connection;

// The rows of a running query. A new cursor stands before its first row.
class jet_sql_cursor {
  public:
    ~jet_sql_cursor();
    jet_sql_cursor(const jet_sql_cursor&) = delete;
    jet_sql_cursor& operator=(const jet_sql_cursor&) = delete;

    const std::vector<jet_sql_result_column>& columns() const noexcept { return columns_; }

    // Moves to the next row; false when there is none. Errors of the query's functions
    // (division by zero, a text that is no number...) raise jet_sql_error.
    bool next();
    // Back before the first row.
    void rewind();

    // A cell of the current row in its column's type; texts and bytes stay valid until
    // the cursor moves.
    jet_sql_value value(size_t column);

  private:
    friend class jet_sql_session;
    jet_sql_cursor(std::shared_ptr<jet_sql_connection> connection, sqlite3_stmt* statement,
                   std::vector<jet_sql_result_column> columns);

    std::u16string_view converted_text(size_t column);

    std::shared_ptr<jet_sql_connection> connection_;
    sqlite3_stmt* statement_;
    std::vector<jet_sql_result_column> columns_;
    std::vector<std::u16string> scratch_;
    bool on_row_ = false;
};
