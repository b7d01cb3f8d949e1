#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dao/dao_record.h"
#include "dao/dao_row_source.h"
#include "udb/udb_recordset.h"

class jet_recordset;
class jet_tabledef;

// One Access table or query read row by row. It is positioned on the first row when made
// (at the end for no rows). get_item hands out the recordset's one row object, refilled
// with the current row: it is valid until the next get_item.
class dao_recordset : public udb_recordset {
  public:
    // A table. With append_only (opened for writing, which the Access side never does) no
    // existing row is visible.
    dao_recordset(const std::u16string& name, std::unique_ptr<jet_recordset> rows,
                  const jet_tabledef& table, bool append_only);
    // A query: its columns and its row count are known from running it.
    dao_recordset(const std::u16string& name, const std::u16string& sql,
                  std::unique_ptr<dao_row_source> rows,
                  const std::vector<dao_column_description>& columns, std::int32_t row_count);
    ~dao_recordset() override;

    void append_record(const udb_record& record) override;
    udb_record* get_item() override;
    bool is_eof() override;
    void next() override;
    void reset() override;

    // Fills the schema (and the row object) from the columns in order.
    void init_schema(const std::vector<dao_column_description>& columns);
    void init_indexes(const jet_tabledef& table);

  private:
    std::unique_ptr<dao_row_source> rows_;
    dao_record record_;
    // For each column of the schema, the row source's column that holds its values.
    std::vector<std::size_t> sources_;
    bool eof_ = true;
    bool append_only_ = false;
};

// The columns of a table as DAO's Fields describe them. Attachment and multi-value
// columns, whose values live in hidden tables, are left out with a note in the trace log.
std::vector<dao_column_description> dao_table_columns(const jet_tabledef& table);
