#pragma once

#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "dao/sql/jet_sql_table_source.h"

class jet_database;
class jet_tabledef;

// The Access tables of one database as the query engine reads them: their columns in
// the query engine's types, and their rows streamed from the engine's exact values.
// Linked tables are not found (their rows live in another file), so a query naming one
// fails as a query naming an unknown table does.
class dao_query_source : public jet_sql_table_source {
  public:
    explicit dao_query_source(const jet_database& database) : database_(database) {}

    const jet_sql_table_info* find_table(std::u16string_view name) override;
    std::optional<std::u16string> find_saved_query(std::u16string_view name) override;
    void read_rows(const jet_sql_table_info& table, std::span<const int> columns,
                   jet_sql_row_sink& sink) override;

  private:
    struct described_table {
        const jet_tabledef* tabledef = nullptr;
        jet_sql_table_info info;
        // For each column of info, the table field that holds it.
        std::vector<std::size_t> fields;
    };

    const jet_database& database_;
    std::map<const jet_tabledef*, std::unique_ptr<described_table>> tables_;
    std::map<const jet_sql_table_info*, const described_table*> by_info_;
};
