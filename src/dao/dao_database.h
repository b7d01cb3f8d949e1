#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "udb/udb_database.h"

class dao_query_engine;
class jet_database;

// An open Access database as the conversion sees it: its user tables (system and linked
// tables left out, in the engine's order), its relationships as foreign keys (unless the
// mode skips them), and readers for its tables and for SELECT queries.
class dao_database : public udb_database {
  public:
    dao_database(const std::u16string& path, std::unique_ptr<jet_database> database,
                 std::int32_t mode);
    ~dao_database() override;

    std::unique_ptr<udb_recordset> create_table(const std::u16string& table,
                                                const udb_schema& schema,
                                                const udb_indexes& indexes) override;
    // Null for a linked or system table; a name that is not listed is an internal error.
    std::unique_ptr<udb_recordset> get_table(const std::u16string& table,
                                             std::int32_t flags) override;
    std::unique_ptr<udb_recordset> get_query(const std::u16string& name, const std::u16string& sql,
                                             std::int32_t flags) override;
    // Whether the text runs as a query; never raises.
    bool test_query(const std::u16string& sql) override;
    // The saved SELECT and UNION queries that ask for no parameter, with their rebuilt SQL
    // texts.
    std::vector<std::pair<std::u16string, std::u16string>> stored_queries() override;
    bool is_stored_query(const std::u16string& name) override;
    std::optional<std::u16string> linked_table_source(const std::u16string& name) override;
    // Every table of tables() with the row count its definition keeps, and every saved
    // query (the ones Access keeps for its forms and reports too) with its kind.
    std::vector<std::pair<std::u16string, std::int32_t>> table_row_counts();
    std::vector<std::pair<std::u16string, std::string>> saved_query_kinds();
    // The saved query's rows under its stored name; a kind that cannot become a table
    // raises dao_exception saying what it is (3219 for an action query).
    std::unique_ptr<udb_recordset> get_stored_query(const std::u16string& name,
                                                    std::int32_t flags) override;

    jet_database& engine_database() const noexcept { return *database_; }

  private:
    void list_tables();
    void init_fkeys();
    dao_query_engine& queries();

    std::unique_ptr<jet_database> database_;
    // Made on the first query.
    std::unique_ptr<dao_query_engine> queries_;
};

// The SELECT text that reads a whole table, its name bracketed with "]" doubled.
std::u16string dao_select_all_text(const std::u16string& table);
