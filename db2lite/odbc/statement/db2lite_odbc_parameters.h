// The application's parameter buffers as the engine reads them.
#pragma once

#include <string>
#include <vector>

#include "engine/execution/db2lite_statement.h"
#include "odbc/handles/db2lite_odbc_handles.h"

// The parameter rows of an ODBC statement as the engine reads them: bound buffers (column-
// or row-wise, with the bind offset), indicators, and values sent with SQLPutData.
class db2lite_odbc_parameters : public db2lite_parameters {
  public:
    db2lite_odbc_parameters(db2lite_odbc_statement& stmt, int count);

    std::size_t rows() const override;
    bool ignored(std::size_t row) const override;
    void get(std::size_t row, int index, db2lite_source_value& out) override;

  private:
    db2lite_odbc_statement& stmt_;
    std::vector<std::string> scratch_;
    std::vector<int> pending_of_;  // row * count + parameter -> index in stmt.pending
    int count_;
};

namespace db2lite_odbc_params {

// The C type SQL_C_DEFAULT means for a parameter of this SQL type.
SQLSMALLINT default_c_type_for(SQLSMALLINT sql_type);
bool is_data_at_execution(SQLLEN indicator);
// The addresses of a parameter's value and indicator in row `row`.
char* value_address(const db2lite_odbc_statement& stmt, const db2lite_param_binding& binding,
                    std::size_t row);
SQLLEN* indicator_address(const db2lite_odbc_statement& stmt, const db2lite_param_binding& binding,
                          std::size_t row);
// A C value of `length` bytes (or SQL_NTS) as a source value.
void to_source(const db2lite_param_binding& binding, const void* data, SQLLEN length,
               db2lite_source_value& out, std::string& scratch);

}  // namespace db2lite_odbc_params
