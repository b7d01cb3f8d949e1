#include "engine/db2lite_database.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "engine/catalog/db2lite_catalog.h"
#include "engine/db2lite_password.h"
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

void insert_user(sqlite3* db, const std::string& user, std::string_view password, int iterations) {
    db2lite_stmt exists(db, "SELECT 1 FROM db2lite_users WHERE name = ?1");
    exists.bind(1, std::string_view(user));
    if (exists.step()) {
        throw std::runtime_error("user " + user + " already exists");
    }
    const db2lite_password_hash hash = db2lite_password::make(password, iterations);
    const std::string now = db2lite_now_text();
    db2lite_stmt insert(db,
                        "INSERT INTO db2lite_users(name, salt, hash, iterations, create_time) "
                        "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, std::string_view(user))
        .bind_blob(2, hash.salt)
        .bind_blob(3, hash.hash)
        .bind(4, static_cast<std::int64_t>(hash.iterations))
        .bind(5, std::string_view(now));
    insert.step();
}

}  // namespace

db2lite_database::db2lite_database(const std::string& path, const db2lite_open_options& options) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw db2lite_msg::database_not_started();
    }
    db_ = open_file(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (db_ == nullptr) {
        throw db2lite_msg::database_not_started();
    }
    try {
        configure(db_, options);
        if (!db2lite_catalog::is_catalogue(db_) && !db2lite_catalog::upgrade(db_)) {
            throw db2lite_msg::database_not_started();
        }
    } catch (const db2lite_error& error) {
        sqlite3_close(db_);
        db_ = nullptr;
        if (error.native_error() == -911) {
            throw;
        }
        throw db2lite_msg::database_not_started();
    }
}

db2lite_database::~db2lite_database() {
    sqlite3_close_v2(db_);
}

bool db2lite_database::authenticate(std::string_view user, std::string_view password) {
    std::string name;
    try {
        name = normalize_user(user);
    } catch (const std::invalid_argument&) {
        return false;
    }
    db2lite_stmt s(db_, "SELECT salt, hash, iterations FROM db2lite_users WHERE name = ?1");
    s.bind(1, std::string_view(name));
    if (!s.step()) {
        // Spend the same work as a real check, so that timing does not tell user names.
        db2lite_stmt rounds(db_, "SELECT max(iterations) FROM db2lite_users");
        db2lite_password_hash decoy;
        decoy.salt = "decoy-salt-bytes";
        decoy.hash = std::string(32, '\0');
        decoy.iterations = rounds.step() && !rounds.is_null(0)
                               ? static_cast<int>(rounds.integer(0))
                               : db2lite_password::default_iterations;
        db2lite_password::matches(password, decoy);
        return false;
    }
    db2lite_password_hash stored;
    stored.salt = std::string(s.blob(0));
    stored.hash = std::string(s.blob(1));
    stored.iterations = static_cast<int>(s.integer(2));
    return db2lite_password::matches(password, stored);
}

std::string db2lite_database::normalize_user(std::string_view user) {
    if (user.empty() || user.size() > 128) {
        throw std::invalid_argument("a user name has 1 to 128 characters");
    }
    std::string name(user);
    for (char& c : name) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'') {
            throw std::invalid_argument("a user name has no blanks or quotes");
        }
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return name;
}

void db2lite_database::create(const std::string& path, std::string_view user,
                              std::string_view password, int iterations) {
    const std::string name = normalize_user(user);
    if (password.empty()) {
        throw std::invalid_argument("the password is empty");
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        throw std::runtime_error(path + " already exists");
    }
    sqlite3* db = open_file(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                      SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_NOMUTEX);
    if (db == nullptr) {
        throw std::runtime_error("cannot create " + path);
    }
    try {
        db2lite_open_options options;
        configure(db, options);
        db2lite_exec(db, "PRAGMA journal_mode=WAL");
        db2lite_exec(db, "BEGIN IMMEDIATE");
        db2lite_catalog::bootstrap(db);
        insert_user(db, name, password, iterations);
        db2lite_exec(db, "COMMIT");
    } catch (...) {
        sqlite3_close_v2(db);
        ::unlink(path.c_str());
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            ::unlink((path + suffix).c_str());
        }
        throw;
    }
    sqlite3_close_v2(db);
}

void db2lite_database::add_user(const std::string& path, std::string_view user,
                                std::string_view password, int iterations) {
    const std::string name = normalize_user(user);
    if (password.empty()) {
        throw std::invalid_argument("the password is empty");
    }
    db2lite_database database(path, db2lite_open_options{});
    db2lite_exec(database.handle(), "BEGIN IMMEDIATE");
    try {
        insert_user(database.handle(), name, password, iterations);
        db2lite_exec(database.handle(), "COMMIT");
    } catch (...) {
        sqlite3_exec(database.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
