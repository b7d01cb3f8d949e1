#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dao/sql/common/jet_sql_types.h"

// What the translator needs to know about the Access tables a query names.
class jet_sql_catalog {
  public:
    virtual ~jet_sql_catalog() = default;
    // The table of that name, found as Access finds it; nullptr when there is none.
    virtual const jet_sql_table_info* find_table(std::u16string_view name) = 0;
    // The SQL text of the database's saved query of that name (see
    // jet_sql_table_source::find_saved_query); asked only for names that are no table.
    virtual std::optional<std::u16string> find_saved_query(std::u16string_view) {
        return std::nullopt;
    }
    // The SQLite table that holds the copy of the table's rows.
    virtual std::u16string copy_name(const jet_sql_table_info& table) = 0;
};

// An Access table a query reads, with the columns the copy must hold (indexes into the
// table's columns, ascending; none when only the rows are counted).
struct jet_sql_table_use {
    const jet_sql_table_info* table = nullptr;
    std::vector<int> columns;
};

struct jet_sql_translation {
    std::u16string sql;  // one SQLite SELECT
    std::vector<jet_sql_result_column> columns;
    std::vector<jet_sql_table_use> tables;
};

// The name of the copy's column that holds the table's column of that index.
std::u16string jet_sql_copy_column(int index);

// Translates one Access SELECT into a SQLite SELECT over the copies that gives Access's
// answers. The SQL reads nothing but the copies and calls nothing but SQLite's aggregate
// and window basics and the functions jet_sql_register_functions provides; no name or
// text of the query reaches it except as an escaped string literal. Failures raise
// jet_sql_error with Access's number.
jet_sql_translation jet_sql_translate(std::u16string_view jet_sql, jet_sql_catalog& catalog);
