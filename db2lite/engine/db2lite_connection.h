// The engine as a client holds it: one authenticated connection to a db2lite database, which
// prepares statements, ends transactions and answers the catalog functions. The ODBC driver
// keeps one per connection handle; nothing else of the engine is its business.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalog/db2lite_catalog_types.h"
#include "engine/execution/db2lite_statement.h"
#include "engine/storage/db2lite_sqlite_connection.h"
#include "engine/storage/db2lite_statement_log.h"

class db2lite_session;

struct db2lite_connect_settings {
    std::string database;  // the database file
    std::string user;
    std::string password;
    std::string statement_log;  // file, or empty
    db2lite_open_options options;
};

class db2lite_connection {
  public:
    // Raises SQL1032N for a missing or unreadable database, SQL30082N for a wrong user or
    // password.
    explicit db2lite_connection(const db2lite_connect_settings& settings);
    ~db2lite_connection();
    db2lite_connection(const db2lite_connection&) = delete;
    db2lite_connection& operator=(const db2lite_connection&) = delete;

    // The authorization ID, upper case.
    const std::string& user() const noexcept;
    const std::string& current_schema() const noexcept;
    void set_current_schema(std::string schema);

    // Switching autocommit on commits the open transaction, as ODBC asks.
    void set_autocommit(bool on);
    void commit();
    void rollback();
    // Manual-commit mode has changes that neither COMMIT nor ROLLBACK has ended.
    bool has_uncommitted_work() const noexcept;

    // Logs, parses and prepares one statement.
    std::unique_ptr<db2lite_statement> prepare(std::string_view sql);

    // What SQLTables and SQLColumns read: the schemas and the tables and views, each in name
    // order, and one table's definition.
    std::vector<std::string> schema_names();
    std::vector<db2lite_table_name> table_names();
    std::optional<db2lite_table_def> table(std::string_view schema, std::string_view name);

  private:
    std::unique_ptr<db2lite_session> session_;
    db2lite_statement_log log_;
};
