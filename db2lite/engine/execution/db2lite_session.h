// The state every statement of a connection runs in: the SQLite connection, the catalog, the
// authorization ID and CURRENT SCHEMA that names resolve against, and the transaction rules
// that keep a failed statement from leaving a trace. Statements hold it by reference; the
// connection that prepares them owns it.
#pragma once

#include <sqlite3.h>

#include <string>

#include "engine/catalog/db2lite_catalog.h"
#include "engine/execution/db2lite_functions.h"
#include "engine/storage/db2lite_sqlite.h"
#include "engine/storage/db2lite_sqlite_connection.h"

// Autocommit by default; every statement is atomic.
class db2lite_session {
  public:
    // `connection` is open on a checked database, the file `database`, and `user` (an
    // authorization ID) has signed in. The session is listed among the database's connected
    // applications for as long as it lives.
    db2lite_session(db2lite_sqlite_connection connection, std::string user,
                    const std::string& database);
    ~db2lite_session();
    db2lite_session(const db2lite_session&) = delete;
    db2lite_session& operator=(const db2lite_session&) = delete;

    sqlite3* db() const noexcept { return connection_.handle(); }
    db2lite_catalog& catalog() noexcept { return catalog_; }
    db2lite_function_context& functions() noexcept { return functions_; }

    const std::string& user() const noexcept { return functions_.user; }
    const std::string& current_schema() const noexcept { return functions_.current_schema; }
    void set_current_schema(std::string schema) { functions_.current_schema = std::move(schema); }
    // The schema an unqualified name resolves in.
    const std::string& schema_or_current(const std::string& schema) const {
        return schema.empty() ? functions_.current_schema : schema;
    }
    // The table `name` in `schema` (the current one when empty): SQL0204N when undefined.
    db2lite_table_def defined_table(const std::string& schema, const std::string& name);

    bool autocommit() const noexcept { return autocommit_; }
    // Switching autocommit on commits the open transaction, as ODBC asks.
    void set_autocommit(bool on);
    void commit();
    void rollback();
    // Manual-commit mode has changes that neither COMMIT nor ROLLBACK has ended.
    bool has_uncommitted_work() const noexcept { return uncommitted_work_; }

    // Builds the SQLite indexes of `table` that were left for later; a statement that reads
    // the table selectively calls this before SQLite plans it.
    void build_pending_indexes(const db2lite_table_def& table);

    // The brackets around one statement: under autocommit a transaction of its own,
    // otherwise a savepoint inside the open transaction, so that a failed statement
    // leaves no trace either way.
    class statement_scope {
      public:
        statement_scope(db2lite_session& session, bool writes);
        ~statement_scope();
        statement_scope(const statement_scope&) = delete;
        statement_scope& operator=(const statement_scope&) = delete;
        void commit();

      private:
        db2lite_session& session_;
        enum class mode { none, transaction, savepoint } mode_ = mode::none;
        bool writes_ = false;
        bool done_ = false;
    };

  private:
    static void run(db2lite_stmt& stmt);

    db2lite_sqlite_connection connection_;
    db2lite_catalog catalog_;
    db2lite_application application_;
    db2lite_function_context functions_;
    bool autocommit_ = true;
    bool in_transaction_ = false;  // a BEGIN of manual-commit mode is open
    bool uncommitted_work_ = false;
    db2lite_stmt begin_immediate_;
    db2lite_stmt begin_;
    db2lite_stmt commit_;
    db2lite_stmt rollback_;
    db2lite_stmt savepoint_;
    db2lite_stmt release_;
    db2lite_stmt rollback_to_;
};
