#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db2/db2_cli.h"
#include "tk/tk_singleton.h"

class db2_database;
class db2_in_validator;

// The one CLI environment and connection of the process, and the one place where CLI
// return codes become errors. The DB2 database name is an ODBC data source name.
class db2_engine : public tk_singleton<db2_engine> {
  public:
    db2_engine();
    ~db2_engine();

    void initialize();
    // A second call disconnects first. A failed connect leaves the engine disconnected and
    // the stored names unchanged.
    void connect(const std::u16string& database, const std::u16string& user,
                 const std::u16string& password);

    // Returns a zero code; raises db2_exception with the handle's diagnostics otherwise.
    static SQLRETURN check_err(SQLRETURN code, SQLSMALLINT handle_type, SQLHANDLE handle);

    // The schema of every table the server lists, in catalogue order, repetitions included.
    std::vector<std::u16string> get_contents();
    // With a schema pattern beginning with "%": the schema of every listed object.
    // Otherwise: the tables (type TABLE) of the schema that match the table pattern; with
    // `exact_schema` rows of other schemas that the pattern also matches are left out.
    void find_tables(const std::u16string& schema_pattern, const std::u16string& table_pattern,
                     std::vector<std::u16string>& out, bool exact_schema = false);
    // Exact, case-sensitive comparison with the schemas of the listed tables, and with the
    // schema catalogue for a schema that has no table yet.
    bool is_schema_exist(const std::u16string& name);
    void create_schema(const std::u16string& name);
    void execute(const std::u16string& sql);
    // `table` is written into the statement as given (a quoted, qualified name); any
    // failure counts as 0 rows.
    std::int32_t get_records_count(const std::u16string& table);
    // The user and password are for the trace only.
    std::unique_ptr<db2_database> open_db(const std::u16string& schema, const std::u16string& user,
                                          const std::u16string& password);

    bool initialized() const noexcept { return initialized_; }
    bool connected() const noexcept { return connected_; }
    const std::u16string& database() const noexcept { return database_; }
    const std::u16string& user() const noexcept { return user_; }
    // The connection for statements; using it before initialize is an internal error.
    SQLHDBC connection() const;
    db2_in_validator& in_validator() noexcept { return *in_validator_; }

  private:
    void release_handles() noexcept;
    bool is_schema_in_catalogue(const std::u16string& name);

    bool initialized_ = false;
    std::u16string database_;
    std::u16string user_;
    std::u16string password_;
    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    bool connected_ = false;
    std::unique_ptr<db2_in_validator> in_validator_;
};
