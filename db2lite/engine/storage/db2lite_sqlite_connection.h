// The SQLite connection under every db2lite connection. Clients run their own SQL on it, so
// it is set up once, here, before its first statement: DB2's reading of double quotes, no
// extensions, defensive mode, the decimal collation and the durability settings.
#pragma once

#include <sqlite3.h>

#include <string>

struct db2lite_open_options {
    int busy_timeout_ms = 10000;
    // FULL syncs the log at every commit (safe against power loss, much slower); NORMAL
    // syncs at checkpoints, which keeps the file consistent after any crash.
    bool synchronous_full = false;
    // The most bytes the database file may take (rounded down to whole pages); 0 for no
    // cap. Past it a statement fails as on a full file system (SQL0968C), which lets tests
    // fill a database without filling a disk.
    long long max_size_bytes = 0;
};

// One SQLite connection to a db2lite database file, owned.
class db2lite_sqlite_connection {
  public:
    // Opens an existing file for reading and writing. Raises SQL1032N when the file is
    // missing, unreadable or no SQLite file, SQL0911N when another connection holds it
    // longer than the busy timeout.
    db2lite_sqlite_connection(const std::string& path, const db2lite_open_options& options);
    // Creates a new, empty file with the default options; an existing file is refused.
    static db2lite_sqlite_connection create(const std::string& path);
    // Removes a database file and the log files SQLite keeps beside it.
    static void remove_files(const std::string& path);

    ~db2lite_sqlite_connection();
    db2lite_sqlite_connection(db2lite_sqlite_connection&& other) noexcept;
    db2lite_sqlite_connection& operator=(db2lite_sqlite_connection&& other) noexcept;
    db2lite_sqlite_connection(const db2lite_sqlite_connection&) = delete;
    db2lite_sqlite_connection& operator=(const db2lite_sqlite_connection&) = delete;

    sqlite3* handle() const noexcept { return db_; }
    // Closes the connection now; the object is then empty.
    void close() noexcept;

  private:
    explicit db2lite_sqlite_connection(sqlite3* db) : db_(db) {}

    sqlite3* db_ = nullptr;
};
