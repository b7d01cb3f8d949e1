// Table, column and index definitions as the catalog keeps them and every layer reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/values/db2lite_cell.h"
#include "engine/values/db2lite_types.h"

// What the catalog knows about tables, columns and indexes.

enum class db2lite_default_kind : std::uint8_t {
    none,  // no DEFAULT clause: NULL when nullable, a value is required otherwise
    constant,
    current_date,
    current_time,
    current_timestamp,
    user,
};

enum class db2lite_identity_kind : std::uint8_t { none, always, by_default };

struct db2lite_identity {
    db2lite_identity_kind kind = db2lite_identity_kind::none;
    std::int64_t start = 1;
    std::int64_t increment = 1;
    std::int64_t minimum = 1;
    std::int64_t maximum = INT64_MAX;
    bool cycle = false;
    // The value the next generated row gets; persisted with every statement that used it.
    std::int64_t next = 1;
};

struct db2lite_column_def {
    std::string name;
    int colno = 0;  // from 0
    db2lite_type type;
    bool nullable = true;
    db2lite_default_kind default_kind = db2lite_default_kind::none;
    db2lite_owned_cell default_value;  // stored form, for `constant`
    std::string default_text;          // SYSCAT.COLUMNS.DEFAULT
    db2lite_identity identity;

    bool is_identity() const { return identity.kind != db2lite_identity_kind::none; }
};

struct db2lite_index_column {
    int colno = 0;
    bool descending = false;
};

struct db2lite_index_def {
    std::string schema;
    std::string name;
    std::vector<db2lite_index_column> columns;
    char unique_rule = 'D';        // 'D' duplicates allowed, 'U' unique, 'P' primary key
    int index_id = 0;              // IID, from 1 within the table
    bool system_required = false;  // made for a primary key or unique constraint
    // EXCLUDE NULL KEYS: a key that is NULL in every column has no entry, so a unique index
    // takes any number of such rows (SYSCAT.INDEXES.NULLKEYS 'N').
    bool exclude_null_keys = false;
    // Whether the SQLite index exists yet: an index that allows duplicates changes no result
    // and no rule, so it is built when a statement first has a use for it (see
    // db2lite_session::build_pending_indexes), not kept up row by row while a table loads.
    bool built = true;
    std::string constraint_name;
    std::string storage;  // the SQLite index

    bool is_unique() const { return unique_rule != 'D'; }
};

struct db2lite_table_def {
    std::string schema;
    std::string name;
    char type = 'T';  // 'T' table, 'V' view
    int table_id = 0;
    int tablespace_id = 2;
    std::string storage;  // the SQLite table or view
    std::vector<db2lite_column_def> columns;
    std::vector<db2lite_index_def> indexes;

    // Index of the column named exactly `column`, or -1.
    int find_column(std::string_view column) const;
    const db2lite_column_def* identity_column() const;
    const db2lite_index_def* primary_key() const;
    // "SCHEMA.NAME" as DB2's messages show it.
    std::string qualified_name() const;
    // The -407 column token of a value assigned at run time: "TBSPACEID=2, TABLEID=n, COLNO=c".
    std::string column_token(int colno) const;
    bool is_system() const;  // a catalog view
};

// A table or view as the catalog lists it.
struct db2lite_table_name {
    std::string schema;
    std::string name;
    char type = 'T';  // 'T' table, 'V' view
};

// "+A-B": the index columns as SYSCAT.INDEXES.COLNAMES shows them.
std::string db2lite_colnames(const db2lite_table_def& table, const db2lite_index_def& index);
