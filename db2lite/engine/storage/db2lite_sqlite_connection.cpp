// Opening, creating and configuring the SQLite connection of a db2lite file.
#include "engine/storage/db2lite_sqlite_connection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/errors/db2lite_messages.h"
#include "engine/storage/db2lite_sqlite.h"
#include "engine/values/db2lite_decimal.h"

namespace {

int compare_decimal(void*, int a_size, const void* a, int b_size, const void* b) {
    return db2lite_decimal::compare(
        std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(a_size)),
        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(b_size)));
}

// Settings every connection to a db2lite file needs before its first statement.
void configure(sqlite3* db, const db2lite_open_options& options) {
    sqlite3_extended_result_codes(db, 1);
    // A double-quoted name must stay a name: DB2 never reads it as a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Clients run their own SQL here: nothing in it may reach native pointers or the file's
    // structure.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db, options.busy_timeout_ms);
    sqlite3_create_collation(db, "DB2LITE_DECIMAL", SQLITE_UTF8, nullptr, compare_decimal);
    db2lite_exec(
        db, options.synchronous_full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    db2lite_exec(db, "PRAGMA foreign_keys=OFF");
    // Autocommit makes a transaction of every 100-row array: checkpoint the log every 40 MB
    // rather than every 4 MB, which halves what the commits cost, and keep it at most 64 MB.
    db2lite_exec(db, "PRAGMA wal_autocheckpoint=10000");
    db2lite_exec(db, "PRAGMA journal_size_limit=67108864");
    if (options.max_size_bytes > 0) {
        sqlite3_stmt* page_size = nullptr;
        long long bytes_per_page = 4096;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &page_size, nullptr) == SQLITE_OK &&
            sqlite3_step(page_size) == SQLITE_ROW) {
            bytes_per_page = sqlite3_column_int64(page_size, 0);
        }
        sqlite3_finalize(page_size);
        const long long pages = std::max(1LL, options.max_size_bytes / bytes_per_page);
        db2lite_exec(db, ("PRAGMA max_page_count=" + std::to_string(pages)).c_str());
    }
}

sqlite3* open_file(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

}  // namespace

db2lite_sqlite_connection::db2lite_sqlite_connection(const std::string& path,
                                                     const db2lite_open_options& options) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw db2lite_msg::database_not_started();
    }
    // SQLite would open a file it cannot write read-only and fail later, or fail to start
    // its write-ahead log, either way without saying why: the user is told here.
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
        throw db2lite_msg::system_error("the database file " + path +
                                        " cannot be written: " + std::strerror(errno));
    }
    const std::string::size_type slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        throw db2lite_msg::system_error("the folder " + folder +
                                        " of the database file cannot be written (the "
                                        "write-ahead log is kept beside the file): " +
                                        std::strerror(errno));
    }
    db_ = open_file(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (db_ == nullptr) {
        throw db2lite_msg::database_not_started();
    }
    try {
        configure(db_, options);
    } catch (const db2lite_error& error) {
        sqlite3_close(db_);
        db_ = nullptr;
        if (error.native_error() == -911) {
            throw;
        }
        throw db2lite_msg::database_not_started();
    }
}

db2lite_sqlite_connection db2lite_sqlite_connection::create(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        throw std::runtime_error(path + " already exists");
    }
    // Made here, not by SQLite, so that it is 0600 whatever the umask: the file holds every
    // converted row and the users' password hashes. SQLite gives the -wal and -shm files it
    // makes beside it the database file's mode. O_EXCL|O_NOFOLLOW: nothing planted under the
    // name is written through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    sqlite3* db = open_file(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (db == nullptr) {
        ::unlink(path.c_str());
        throw std::runtime_error("cannot create " + path);
    }
    db2lite_sqlite_connection connection(db);
    try {
        configure(db, db2lite_open_options{});
    } catch (...) {
        connection.close();
        remove_files(path);
        throw;
    }
    return connection;
}

void db2lite_sqlite_connection::remove_files(const std::string& path) {
    ::unlink(path.c_str());
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        ::unlink((path + suffix).c_str());
    }
}

db2lite_sqlite_connection::~db2lite_sqlite_connection() {
    close();
}

db2lite_sqlite_connection::db2lite_sqlite_connection(db2lite_sqlite_connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)) {}

db2lite_sqlite_connection& db2lite_sqlite_connection::operator=(
    db2lite_sqlite_connection&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

void db2lite_sqlite_connection::close() noexcept {
    sqlite3_close_v2(db_);
    db_ = nullptr;
}
