#include "engine/execution/db2lite_session.h"

#include "engine/catalog/db2lite_storage_index.h"
#include "engine/errors/db2lite_messages.h"
#include "engine/sql/db2lite_lexer.h"
#include "engine/sql/db2lite_parser.h"
#include "engine/statements/db2lite_statement_factory.h"

db2lite_session::db2lite_session(const db2lite_connect_settings& settings)
    : database_(settings.database, settings.options),
      catalog_(database_.handle()),
      log_(settings.statement_log) {
    if (!database_.authenticate(settings.user, settings.password)) {
        throw db2lite_msg::security_failed();
    }
    functions_.user = db2lite_database::normalize_user(settings.user);
    functions_.current_schema = functions_.user;
    db2lite_register_functions(database_.handle(), &functions_);
    sqlite3* db = database_.handle();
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
        sqlite3_exec(database_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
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
    // The catalogue may have moved on since `table` was read: build from what it says now.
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
                db2lite_create_storage_index(database_.handle(), *current, index);
                catalog_.mark_built(index);
            }
        }
        scope.commit();
    } catch (const db2lite_error&) {
    }
}

std::unique_ptr<db2lite_statement> db2lite_session::prepare(std::string_view sql) {
    log_.write(sql);
    auto parsed = std::make_shared<db2lite_parsed>();
    parsed->sql = std::string(sql);
    parsed->tokens = db2lite_tokenize(parsed->sql);
    parsed->marker_index.resize(parsed->tokens.size(), -1);
    for (std::size_t i = 0; i < parsed->tokens.size(); ++i) {
        if (parsed->tokens[i].kind == db2lite_token_kind::parameter) {
            parsed->marker_index[i] = parsed->marker_count++;
        }
    }
    db2lite_ast ast = db2lite_parse(parsed->sql, parsed->tokens);
    if (const auto* query = std::get_if<db2lite_query>(&ast)) {
        return db2lite_make_query(*this, parsed, *query);
    }
    if (auto* insert = std::get_if<db2lite_insert>(&ast)) {
        return db2lite_make_insert(*this, parsed, std::move(*insert));
    }
    if (auto* update = std::get_if<db2lite_update>(&ast)) {
        return db2lite_make_update(*this, parsed, std::move(*update));
    }
    if (auto* del = std::get_if<db2lite_delete>(&ast)) {
        return db2lite_make_delete(*this, parsed, std::move(*del));
    }
    return db2lite_make_ddl(*this, parsed, std::move(ast));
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
