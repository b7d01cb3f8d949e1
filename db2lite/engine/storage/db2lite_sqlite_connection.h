#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

// One SQLite connection to a db2lite database file, and the file-level operations of the
// `db2lite` command: creating a database with its first user, adding users.
struct db2lite_open_options {
    int busy_timeout_ms = 10000;
    // FULL syncs the log at every commit (safe against power loss, much slower); NORMAL
    // syncs at checkpoints, which keeps the file consistent after any crash.
    bool synchronous_full = false;
};

class db2lite_database {
  public:
    // Raises SQL1032N when the file is missing, unreadable or not a db2lite database.
    db2lite_database(const std::string& path, const db2lite_open_options& options);
    ~db2lite_database();
    db2lite_database(const db2lite_database&) = delete;
    db2lite_database& operator=(const db2lite_database&) = delete;

    sqlite3* handle() const noexcept { return db_; }

    // True when a stored user of that name (upper-cased) has that password.
    bool authenticate(std::string_view user, std::string_view password);

    // A new database file with its catalogue and first user; an existing file is refused.
    static void create(const std::string& path, std::string_view user, std::string_view password,
                       int iterations);
    static void add_user(const std::string& path, std::string_view user, std::string_view password,
                         int iterations);

    // User names are authorization IDs: upper case, 1 to 128 bytes, no blanks.
    static std::string normalize_user(std::string_view user);

  private:
    sqlite3* db_ = nullptr;
};
