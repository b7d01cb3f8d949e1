// What a query returns: described columns and a forward-only cursor.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/execution/db2lite_functions.h"
#include "engine/values/db2lite_cell.h"
#include "engine/values/db2lite_types.h"

// A result set: its columns as SQLDescribeCol and SQLColAttribute report them, and a
// forward-only cursor over rows of stored values.
struct db2lite_result_column {
    std::string name;  // UTF-8
    db2lite_type type;
    int nullable = 2;  // SQL_NO_NULLS 0, SQL_NULLABLE 1, SQL_NULLABLE_UNKNOWN 2
    bool identity = false;
    std::string schema_name;
    std::string table_name;
    std::string base_column_name;
};

class db2lite_result {
  public:
    virtual ~db2lite_result() = default;

    const std::vector<db2lite_result_column>& columns() const { return columns_; }
    // Moves to the next row; false once the rows are used up.
    virtual bool next() = 0;
    // A value of the current row, valid until the next call to next().
    virtual db2lite_cell cell(int column) const = 0;

  protected:
    std::vector<db2lite_result_column> columns_;
};

// Rows built in memory: the catalog functions' results.
class db2lite_memory_result : public db2lite_result {
  public:
    explicit db2lite_memory_result(std::vector<db2lite_result_column> columns) {
        columns_ = std::move(columns);
    }
    void add_row(std::vector<db2lite_owned_cell> row) { rows_.push_back(std::move(row)); }

    bool next() override;
    db2lite_cell cell(int column) const override;

  private:
    std::vector<std::vector<db2lite_owned_cell>> rows_;
    std::size_t current_ = 0;
    bool started_ = false;
};

// Rows read from an SQLite statement that the caller has stepped to its first row (or to
// its end). The statement is borrowed and reset when the result ends.
class db2lite_sqlite_result : public db2lite_result {
  public:
    db2lite_sqlite_result(sqlite3_stmt* stmt, std::vector<db2lite_result_column> columns,
                          bool has_first_row, db2lite_function_context* functions);
    ~db2lite_sqlite_result() override;

    bool next() override;
    db2lite_cell cell(int column) const override;

  private:
    sqlite3_stmt* stmt_;
    db2lite_function_context* functions_;
    bool pending_first_;
    bool done_;
};
