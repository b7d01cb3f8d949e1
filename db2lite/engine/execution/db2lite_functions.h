// SQL functions SQLite lacks and DB2 has, and how their errors reach the statement.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/catalog/db2lite_catalog_types.h"
#include "engine/errors/db2lite_error.h"
#include "engine/storage/db2lite_applications.h"
#include "engine/values/db2lite_datetime.h"

// The SQL functions db2lite adds to every connection, and the state they share with the
// statement that runs them. An SQLite function can only report a text; the DB2 error it
// means to raise waits here for the statement to pick up.
struct db2lite_function_context {
    std::string user;
    std::string current_schema;
    // The database file and this connection as the monitoring functions show it.
    std::string database;
    db2lite_application_info application;
    // CURRENT DATE/TIME/TIMESTAMP: one value for the whole statement, as DB2 has it.
    db2lite_datetime::value statement_time;
    // Targets of db2lite_assign(value, target, host): the columns an UPDATE writes.
    struct assign_target {
        const db2lite_table_def* table = nullptr;
        const db2lite_column_def* column = nullptr;
    };
    std::vector<assign_target> assign_targets;
    std::optional<db2lite_error> pending_error;
    // Set while SQL derived from a client's statement is prepared: it may read and write
    // DB2 tables only, never the user table, attach files or change settings.
    bool guard = false;

    // Fixes CURRENT DATE/TIME/TIMESTAMP for the statement about to run and forgets any
    // error an earlier one left.
    void begin_statement();
    // The error a failed step means: the pending one when a function raised it.
    db2lite_error take_error(sqlite3* db, int rc);
};

void db2lite_register_functions(sqlite3* db, db2lite_function_context* context);

// Prepares SQL derived from a client's statement under the guard.
class db2lite_guarded_prepare {
  public:
    explicit db2lite_guarded_prepare(db2lite_function_context& context) : context_(context) {
        context_.guard = true;
    }
    ~db2lite_guarded_prepare() { context_.guard = false; }
    db2lite_guarded_prepare(const db2lite_guarded_prepare&) = delete;
    db2lite_guarded_prepare& operator=(const db2lite_guarded_prepare&) = delete;

  private:
    db2lite_function_context& context_;
};
