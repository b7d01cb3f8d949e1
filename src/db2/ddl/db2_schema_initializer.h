#pragma once

#include <string>
#include <vector>

#include "db2/names/db2_fn_validator.h"
#include "udb/udb_index.h"
#include "udb/udb_names_map.h"
#include "udb/udb_schema.h"

class db2_connection;

// Chooses the destination columns of a new table (names DB2 accepts, nullability,
// defaults) and creates the table.
class db2_schema_initializer {
  public:
    db2_schema_initializer(std::u16string table, const udb_schema& source,
                           const udb_indexes& indexes, bool uppercase);

    // The CREATE TABLE statement for the chosen columns.
    std::u16string create_table_sql() const;
    // Executes it on a statement of its own.
    void get_init_str(const db2_connection& connection) const;

    const std::u16string& table() const noexcept { return table_; }
    const udb_schema& schema() const noexcept { return schema_; }
    // Source column -> destination column, for every column whose name changed.
    const t_names_map& names_map() const noexcept { return validator_.mapped_pairs(); }
    const std::vector<std::u16string>& generated_names() const noexcept { return generated_names_; }

  private:
    void add_column(const t_ftd& source);

    std::u16string table_;
    bool uppercase_;
    udb_schema schema_;
    db2_fn_validator validator_;
    std::vector<std::u16string> generated_names_;
    const udb_indexes& indexes_;
    const udb_schema& source_;
};
