#pragma once

#include <string>
#include <vector>

#include "udb/udb_index.h"
#include "udb/udb_names_map.h"
#include "udb/udb_schema.h"

class db2_connection;
class db2_in_validator;

// Chooses which source indexes of a new table can exist in DB2 and names them uniquely
// across the schema, then creates the primary key and the other indexes.
//
// An index is dropped when one of its columns is a large object (DB2 cannot index it) or
// when an index already chosen for the table starts with the same columns (the primary
// key's own index, or a second index on the same leading columns).
//
// Access lets a unique index hold any number of rows whose key is NULL, where DB2's unique
// index counts NULL keys as equal and would refuse all but one of those rows. A unique
// index with a nullable column is therefore created with EXCLUDE NULL KEYS: a key that is
// NULL in every column is left out of the index, as Access leaves it unchecked.
class db2_indexes_initializer {
  public:
    // `index_names` is the engine's validator of the index names of the process.
    db2_indexes_initializer(std::u16string table, const udb_schema& destination,
                            const udb_indexes& source, const t_names_map& columns, bool uppercase,
                            db2_in_validator& index_names);

    // The statements, primary key first. Naming the non-primary indexes consults the
    // index validator as it stands, so compose once, right before executing.
    std::vector<std::u16string> index_statements() const;
    // Executes them in order; the first failure stops the rest.
    void build_indexes(const db2_connection& connection) const;

    const udb_indexes& chosen() const noexcept { return chosen_; }

  private:
    void choose(const udb_index& index);

    bool uppercase_;
    std::u16string table_;
    udb_indexes chosen_;
    // Per chosen index: whether a column of its key may hold NULL.
    std::vector<bool> nullable_key_;
    const udb_schema& destination_;
    const t_names_map& columns_;
    db2_in_validator& validator_;
};
