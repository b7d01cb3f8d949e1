// Prepared SQLite statements and the translation of SQLite's failures into DB2's errors.
#include "engine/storage/db2lite_sqlite.h"

#include <utility>

#include "engine/errors/db2lite_messages.h"

namespace {

// The quoted or bare name after `prefix` in an SQLite message.
std::string name_after(std::string_view message, std::string_view prefix) {
    const auto at = message.find(prefix);
    if (at == std::string_view::npos) {
        return std::string(message);
    }
    return std::string(message.substr(at + prefix.size()));
}

}  // namespace

db2lite_error db2lite_sqlite_error(sqlite3* db, int rc) {
    const int primary = rc & 0xFF;
    const std::string_view message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return db2lite_msg::lock_timeout();
        case SQLITE_FULL:
            return db2lite_msg::disk_full();
        case SQLITE_NOMEM:
            return db2lite_msg::memory_allocation_failure();
        case SQLITE_AUTH:
            return db2lite_msg::not_authorized("SELECT", "");
        default:
            break;
    }
    if (message.rfind("not authorized", 0) == 0) {
        return db2lite_msg::not_authorized("SELECT", "");
    }
    if (message.rfind("no such column: ", 0) == 0) {
        return db2lite_msg::column_not_valid(name_after(message, "no such column: "));
    }
    if (message.rfind("ambiguous column name: ", 0) == 0) {
        return db2lite_msg::ambiguous_column(name_after(message, "ambiguous column name: "));
    }
    if (message.rfind("no such function: ", 0) == 0) {
        return db2lite_msg::function_not_found(name_after(message, "no such function: "));
    }
    if (message.rfind("wrong number of arguments to function ", 0) == 0) {
        std::string name = name_after(message, "function ");
        if (const auto paren = name.find('('); paren != std::string::npos) {
            name.resize(paren);
        }
        return db2lite_msg::function_not_found(name);
    }
    if (message.rfind("near \"", 0) == 0) {
        const auto close = message.find('"', 6);
        const std::string token(message.substr(6, close == std::string_view::npos ? 0 : close - 6));
        return db2lite_msg::syntax_error(token, "", "");
    }
    if (message.find("syntax error") != std::string_view::npos) {
        return db2lite_msg::syntax_error("END-OF-STATEMENT", "", "");
    }
    return db2lite_msg::system_error(message);
}

void db2lite_raise_sqlite(sqlite3* db, int rc) {
    throw db2lite_sqlite_error(db, rc);
}

void db2lite_exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        db2lite_raise_sqlite(db, rc);
    }
}

db2lite_stmt::db2lite_stmt(sqlite3* db, std::string_view sql, bool persistent) {
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        db2lite_raise_sqlite(db, rc);
    }
}

db2lite_stmt::~db2lite_stmt() {
    sqlite3_finalize(stmt_);
}

db2lite_stmt::db2lite_stmt(db2lite_stmt&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)) {}

db2lite_stmt& db2lite_stmt::operator=(db2lite_stmt&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

db2lite_stmt& db2lite_stmt::bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    return *this;
}

db2lite_stmt& db2lite_stmt::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

db2lite_stmt& db2lite_stmt::bind_blob(int index, std::string_view bytes) {
    sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    return *this;
}

db2lite_stmt& db2lite_stmt::bind_null(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool db2lite_stmt::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    sqlite3* db = sqlite3_db_handle(stmt_);
    const db2lite_error error = db2lite_sqlite_error(db, rc);
    sqlite3_reset(stmt_);
    throw error;
}

void db2lite_stmt::reset() noexcept {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string_view db2lite_stmt::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    return p == nullptr ? std::string_view() : std::string_view(p, static_cast<std::size_t>(n));
}

std::string_view db2lite_stmt::blob(int column) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    return p == nullptr ? std::string_view() : std::string_view(p, static_cast<std::size_t>(n));
}

std::int64_t db2lite_stmt::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

bool db2lite_stmt::is_null(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string db2lite_quoted(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (const char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

void db2lite_append_string_constant(std::string_view text, std::string& out) {
    out += '\'';
    for (const char c : text) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    out += '\'';
}
