// What a prepared statement is to its caller: run it over parameter rows, get counts,
// errors and a result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/errors/db2lite_error.h"
#include "engine/execution/db2lite_result.h"
#include "engine/values/db2lite_source_value.h"
#include "engine/values/db2lite_types.h"

// The parameter rows of one execution, as the ODBC layer holds them (column-wise arrays,
// data supplied at execution...).
class db2lite_parameters {
  public:
    virtual ~db2lite_parameters() = default;
    virtual std::size_t rows() const = 0;
    // A row the application asked to skip (SQL_PARAM_IGNORE).
    virtual bool ignored(std::size_t row) const = 0;
    // Parameter `index` (from 0) of `row`; what it points to stays valid until the next
    // call for the same parameter.
    virtual void get(std::size_t row, int index, db2lite_source_value& out) = 0;
};

struct db2lite_execution {
    std::int64_t row_count = -1;  // rows inserted, updated or deleted; -1 when none apply
    bool no_data = false;         // a searched UPDATE or DELETE that found no row
    std::size_t rows_processed = 0;
    // Per-row errors of a non-atomic array; their row_number() tells the row.
    std::vector<db2lite_error> row_errors;
    std::vector<db2lite_error> warnings;
    std::unique_ptr<db2lite_result> result;
};

// A prepared statement. Executing it runs every parameter row: as one unit when `atomic`
// (the first failing row undoes the others and raises, with its row number), else row by
// row, each failure kept in `row_errors`.
class db2lite_statement {
  public:
    virtual ~db2lite_statement() = default;

    virtual int parameter_count() const = 0;
    // The type a parameter is assigned to, when the statement tells (SQLDescribeParam).
    virtual std::optional<db2lite_type> parameter_type(int) const { return std::nullopt; }
    // The result columns known before execution (queries only).
    virtual std::vector<db2lite_result_column> describe() { return {}; }
    virtual bool is_query() const { return false; }

    virtual db2lite_execution execute(db2lite_parameters& parameters, bool atomic) = 0;
};

// Parameters of a statement that has none, or of SQLExecDirect without bindings.
class db2lite_no_parameters : public db2lite_parameters {
  public:
    std::size_t rows() const override { return 1; }
    bool ignored(std::size_t) const override { return false; }
    void get(std::size_t, int, db2lite_source_value& out) override { out = {}; }
};
