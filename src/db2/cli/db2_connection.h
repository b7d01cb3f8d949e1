#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db2/cli/db2_cli.h"

// The CLI environment and connection handles, and the single statements run on the
// connection. The engine is the one object that owns them (it derives from this class);
// everything on the DB2 side that talks to the server is handed the connection by the
// object that created it, down from the engine.
class db2_connection {
  public:
    db2_connection(const db2_connection&) = delete;
    db2_connection& operator=(const db2_connection&) = delete;

    void initialize();
    // A second call disconnects first. A failed connect leaves the connection closed and
    // the stored names unchanged.
    void connect(const std::u16string& database, const std::u16string& user,
                 const std::u16string& password);

    // With a schema pattern beginning with "%": the schema of every listed object.
    // Otherwise: the tables (type TABLE) of the schema that match the table pattern; with
    // `exact_schema` rows of other schemas that the pattern also matches are left out.
    void find_tables(const std::u16string& schema_pattern, const std::u16string& table_pattern,
                     std::vector<std::u16string>& out, bool exact_schema = false) const;
    void execute(const std::u16string& sql) const;
    // `table` is written into the statement as given (a quoted, qualified name); any
    // failure counts as 0 rows.
    std::int32_t get_records_count(const std::u16string& table) const;

    // Whether statements still reach the server: the driver has not found the connection
    // dead and a statement that touches no table runs.
    bool is_alive() const;

    bool initialized() const noexcept { return initialized_; }
    bool connected() const noexcept { return connected_; }
    const std::u16string& database() const noexcept { return database_; }
    const std::u16string& user() const noexcept { return user_; }
    // The connection handle for statements; using it before initialize is an internal error.
    SQLHDBC handle() const;

  protected:
    db2_connection() = default;
    ~db2_connection();

  private:
    void release_handles() noexcept;

    bool initialized_ = false;
    std::u16string database_;
    std::u16string user_;
    std::u16string password_;
    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    bool connected_ = false;
};
