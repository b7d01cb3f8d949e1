// The client's connection: signs the user in, then prepares statements by lexing, parsing
// and handing each statement kind to its factory.
#include "engine/db2lite_connection.h"

#include <utility>

#include "engine/db2lite_database.h"
#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_session.h"
#include "engine/sql/db2lite_parsed.h"
#include "engine/sql/db2lite_parser.h"
#include "engine/statements/db2lite_statement_factory.h"

namespace {

db2lite_sqlite_connection signed_in(const db2lite_connect_settings& settings) {
    db2lite_sqlite_connection connection =
        db2lite_database::open(settings.database, settings.options);
    if (!db2lite_database::authenticate(connection.handle(), settings.user, settings.password)) {
        throw db2lite_msg::security_failed();
    }
    return connection;
}

}  // namespace

db2lite_connection::db2lite_connection(const db2lite_connect_settings& settings)
    : session_(std::make_unique<db2lite_session>(
          signed_in(settings), db2lite_database::normalize_user(settings.user), settings.database)),
      log_(settings.statement_log) {}

db2lite_connection::~db2lite_connection() = default;

const std::string& db2lite_connection::user() const noexcept {
    return session_->user();
}

const std::string& db2lite_connection::current_schema() const noexcept {
    return session_->current_schema();
}

void db2lite_connection::set_current_schema(std::string schema) {
    session_->set_current_schema(std::move(schema));
}

void db2lite_connection::set_autocommit(bool on) {
    session_->set_autocommit(on);
}

void db2lite_connection::commit() {
    session_->commit();
}

void db2lite_connection::rollback() {
    session_->rollback();
}

bool db2lite_connection::has_uncommitted_work() const noexcept {
    return session_->has_uncommitted_work();
}

std::unique_ptr<db2lite_statement> db2lite_connection::prepare(std::string_view sql) {
    log_.write(sql);
    const std::shared_ptr<const db2lite_parsed> parsed = db2lite_read_statement(sql);
    db2lite_session& session = *session_;
    db2lite_ast ast = db2lite_parse(parsed->sql, parsed->tokens);
    if (const auto* query = std::get_if<db2lite_query>(&ast)) {
        return db2lite_make_query(session, parsed, *query);
    }
    if (auto* insert = std::get_if<db2lite_insert>(&ast)) {
        return db2lite_make_insert(session, parsed, std::move(*insert));
    }
    if (auto* update = std::get_if<db2lite_update>(&ast)) {
        return db2lite_make_update(session, parsed, std::move(*update));
    }
    if (auto* del = std::get_if<db2lite_delete>(&ast)) {
        return db2lite_make_delete(session, parsed, std::move(*del));
    }
    return db2lite_make_ddl(session, parsed, std::move(ast));
}

std::vector<std::string> db2lite_connection::schema_names() {
    return session_->catalog().schema_names();
}

std::vector<db2lite_table_name> db2lite_connection::table_names() {
    return session_->catalog().table_names();
}

std::optional<db2lite_table_def> db2lite_connection::table(std::string_view schema,
                                                           std::string_view name) {
    return session_->catalog().table(schema, name);
}
