// The engine's way to SQLite: an owned prepared statement, quoting, and DB2 errors for
// SQLite's failures.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/errors/db2lite_error.h"

// A DB2 error for an SQLite failure that the statement layers did not translate
// themselves: busy -> SQL0911N, full -> SQL0968C, unknown column/function, syntax; the
// rest is a database system error (SQL0901N) with SQLite's text.
db2lite_error db2lite_sqlite_error(sqlite3* db, int rc);
[[noreturn]] void db2lite_raise_sqlite(sqlite3* db, int rc);

// An SQLite identifier: the name between double quotes, its own double quotes doubled.
std::string db2lite_quoted(std::string_view name);
// Appends an SQL string constant: the text between single quotes, its own single quotes
// doubled.
void db2lite_append_string_constant(std::string_view text, std::string& out);

// Runs SQL text that returns no rows; raises on failure.
void db2lite_exec(sqlite3* db, const char* sql);

// A prepared SQLite statement, owned.
class db2lite_stmt {
  public:
    db2lite_stmt() = default;
    db2lite_stmt(sqlite3* db, std::string_view sql, bool persistent = false);
    ~db2lite_stmt();
    db2lite_stmt(db2lite_stmt&& other) noexcept;
    db2lite_stmt& operator=(db2lite_stmt&& other) noexcept;
    db2lite_stmt(const db2lite_stmt&) = delete;
    db2lite_stmt& operator=(const db2lite_stmt&) = delete;

    sqlite3_stmt* get() const noexcept { return stmt_; }
    explicit operator bool() const noexcept { return stmt_ != nullptr; }

    // Binding copies nothing: the text must outlive the step.
    db2lite_stmt& bind(int index, std::string_view text);
    db2lite_stmt& bind(int index, std::int64_t value);
    db2lite_stmt& bind_blob(int index, std::string_view bytes);
    db2lite_stmt& bind_null(int index);

    // True when a row is ready, false when done; raises on failure.
    bool step();
    void reset() noexcept;

    std::string_view text(int column) const;
    std::string_view blob(int column) const;
    std::int64_t integer(int column) const;
    bool is_null(int column) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
};
