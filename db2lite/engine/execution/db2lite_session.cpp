// The session's transactions and savepoints, and the index builds it defers.
#include "engine/execution/db2lite_session.h"

#include <utility>

#include "engine/catalog/db2lite_storage_index.h"
#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_monitor.h"

db2lite_session::db2lite_session(db2lite_sqlite_connection connection, std::string user,
                                 const std::string& database)
    : connection_(std::move(connection)),
      catalog_(connection_.handle()),
      application_(database, user) {
    functions_.user = std::move(user);
    functions_.current_schema = functions_.user;
    functions_.database = database;
    functions_.application = application_.info();
    sqlite3* db = connection_.handle();
    db2lite_register_functions(db, &functions_);
    db2lite_register_monitor(db, &functions_);
    begin_immediate_ = db2lite_stmt(db, "BEGIN IMMEDIATE", true);
    begin_ = db2lite_stmt(db, "BEGIN", true);
    commit_ = db2lite_stmt(db, "COMMIT", true);
    rollback_ = db2lite_stmt(db, "ROLLBACK", true);
    savepoint_ = db2lite_stmt(db, "SAVEPOINT db2lite_statement", true);
    release_ = db2lite_stmt(db, "RELEASE db2lite_statement", true);
    rollback_to_ = db2lite_stmt(db, "ROLLBACK TO db2lite_statement", true);
}

db2lite_session::~db2lite_session() {
    if (in_transaction_) {
        // A connection that ends without COMMIT loses its open work, as in DB2.
        sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

db2lite_table_def db2lite_session::defined_table(const std::string& schema,
                                                 const std::string& name) {
    const std::string& resolved_schema = schema_or_current(schema);
    auto table = catalog_.table(resolved_schema, name);
    if (!table) {
        throw db2lite_msg::undefined_name(db2lite_msg::qualified(resolved_schema, name),
                                          db2lite_msg::object_kind::table);
    }
    return std::move(*table);
}

void db2lite_session::run(db2lite_stmt& stmt) {
    stmt.reset();
    stmt.step();
    stmt.reset();
}

void db2lite_session::set_autocommit(bool on) {
    if (on && !autocommit_ && in_transaction_) {
        commit();
    }
    autocommit_ = on;
}

void db2lite_session::commit() {
    if (in_transaction_) {
        run(commit_);
        in_transaction_ = false;
    }
    uncommitted_work_ = false;
}

void db2lite_session::rollback() {
    uncommitted_work_ = false;
    if (in_transaction_) {
        in_transaction_ = false;
        run(rollback_);
    }
}

void db2lite_session::build_pending_indexes(const db2lite_table_def& table) {
    bool pending = false;
    for (const auto& index : table.indexes) {
        pending = pending || !index.built;
    }
    if (!pending) {
        return;
    }
    // The catalog may have moved on since `table` was read: build from what it says now.
    const auto current = catalog_.table(table.schema, table.name);
    if (!current) {
        return;
    }
    // Only speed is at stake: when the index cannot be built now (another connection holds
    // the write lock, a cursor reads the table), the statement runs without it.
    try {
        statement_scope scope(*this, true);
        for (const auto& index : current->indexes) {
            if (!index.built) {
                db2lite_create_storage_index(connection_.handle(), *current, index);
                catalog_.mark_built(index);
            }
        }
        scope.commit();
    } catch (const db2lite_error&) {
    }
}

db2lite_session::statement_scope::statement_scope(db2lite_session& session, bool writes)
    : session_(session), writes_(writes) {
    if (session.autocommit_ && sqlite3_get_autocommit(session.db()) != 0) {
        if (writes) {
            session.run(session.begin_immediate_);
            mode_ = mode::transaction;
        }
        return;
    }
    if (!session.autocommit_ && !session.in_transaction_) {
        session.run(session.begin_);
        session.in_transaction_ = true;
    }
    session.run(session.savepoint_);
    mode_ = mode::savepoint;
}

void db2lite_session::statement_scope::commit() {
    if (mode_ == mode::transaction) {
        session_.run(session_.commit_);
    } else if (mode_ == mode::savepoint) {
        session_.run(session_.release_);
        if (writes_ && !session_.autocommit_) {
            session_.uncommitted_work_ = true;
        }
    }
    done_ = true;
}

db2lite_session::statement_scope::~statement_scope() {
    if (done_) {
        return;
    }
    if (sqlite3_get_autocommit(session_.db()) != 0) {
        // SQLite rolled the whole transaction back itself (a full disk, a lost lock): there
        // is nothing left to undo, and no transaction open any more.
        session_.in_transaction_ = false;
        session_.uncommitted_work_ = false;
        return;
    }
    try {
        if (mode_ == mode::transaction) {
            session_.run(session_.rollback_);
        } else if (mode_ == mode::savepoint) {
            session_.run(session_.rollback_to_);
            session_.run(session_.release_);
        }
    } catch (const db2lite_error&) {
        // The statement's own error is the one the application must see.
    }
}
