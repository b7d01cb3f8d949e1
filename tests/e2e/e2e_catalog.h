#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "e2e_expectations.h"
#include "support_odbc.h"

// What DB2's catalog says about the tables of one schema.
struct catalog_column {
    std::string name;
    std::string type_name;
    std::int64_t length = 0;
    std::int64_t scale = 0;
    std::int64_t code_page = 0;
    bool nullable = true;
    std::optional<std::string> default_text;
    bool identity = false;
};

// An SQL string literal of the text, for catalog queries.
std::string sql_literal(const std::string& text);
// A delimited identifier: "schema"."table".
std::string sql_table(const std::string& schema, const std::string& table);

std::vector<std::string> catalog_tables(odbc_session& session, const std::string& schema);
std::vector<catalog_column> catalog_columns(odbc_session& session, const std::string& schema,
                                            const std::string& table);
// Each index as expected_indexes writes them: its rule and its column names.
index_set catalog_indexes(odbc_session& session, const std::string& schema,
                          const std::string& table);
std::int64_t row_count(odbc_session& session, const std::string& schema, const std::string& table);
