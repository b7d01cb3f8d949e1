#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db2/cli/db2_connection.h"
#include "tk/tk_singleton.h"

class db2_database;
class db2_in_validator;

// The one CLI environment and connection of the process (its db2_connection half), the
// index-name validator of the process, and the schema operations a run starts with. The
// DB2 database name is an ODBC data source name. The databases it opens get the connection
// and the validator from it and hand them on to what they create.
class db2_engine : public db2_connection, public tk_singleton<db2_engine> {
  public:
    db2_engine();
    ~db2_engine();

    // The schema of every table the server lists, in catalog order, repetitions included.
    std::vector<std::u16string> get_contents();
    // Exact, case-sensitive comparison with the schemas of the listed tables, and with the
    // schema catalog for a schema that has no table yet.
    bool is_schema_exist(const std::u16string& name);
    void create_schema(const std::u16string& name);
    // The user and password are for the trace only.
    std::unique_ptr<db2_database> open_db(const std::u16string& schema, const std::u16string& user,
                                          const std::u16string& password);

    db2_in_validator& in_validator() noexcept { return *in_validator_; }

  private:
    bool is_schema_in_catalog(const std::u16string& name);

    std::unique_ptr<db2_in_validator> in_validator_;
};
