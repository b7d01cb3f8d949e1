// Creating a database file, adding users, checking passwords, and opening a file with its
// catalog checked: everything that acts on the file as a whole.
#include "engine/db2lite_database.h"

#include <stdexcept>

#include "engine/catalog/db2lite_catalog.h"
#include "engine/db2lite_password.h"
#include "engine/errors/db2lite_messages.h"
#include "engine/storage/db2lite_sqlite.h"

namespace {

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

namespace db2lite_database {

db2lite_sqlite_connection open(const std::string& path, const db2lite_open_options& options) {
    db2lite_sqlite_connection connection(path, options);
    sqlite3* db = connection.handle();
    try {
        if (!db2lite_catalog::is_catalog(db) && !db2lite_catalog::upgrade(db)) {
            throw db2lite_msg::database_not_started();
        }
        // A file made before privileges were kept gains them on its first connection.
        if (!db2lite_catalog::has_privileges(db)) {
            db2lite_exec(db, "BEGIN IMMEDIATE");
            try {
                if (!db2lite_catalog::has_privileges(db)) {
                    db2lite_catalog::install_privileges(db);
                }
                db2lite_exec(db, "COMMIT");
            } catch (...) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
    } catch (const db2lite_error& error) {
        connection.close();
        if (error.native_error() == -911) {
            throw;
        }
        throw db2lite_msg::database_not_started();
    }
    return connection;
}

bool authenticate(sqlite3* db, std::string_view user, std::string_view password) {
    std::string name;
    try {
        name = normalize_user(user);
    } catch (const std::invalid_argument&) {
        return false;
    }
    db2lite_stmt s(db, "SELECT salt, hash, iterations FROM db2lite_users WHERE name = ?1");
    s.bind(1, std::string_view(name));
    if (!s.step()) {
        // Spend the same work as a real check, so that timing does not tell user names.
        db2lite_stmt rounds(db, "SELECT max(iterations) FROM db2lite_users");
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

std::string administrator(const std::string& path) {
    db2lite_sqlite_connection connection = open(path, db2lite_open_options{});
    return db2lite_catalog(connection.handle()).administrator();
}

std::string normalize_user(std::string_view user) {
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

void create(const std::string& path, std::string_view user, std::string_view password,
            int iterations) {
    const std::string name = normalize_user(user);
    if (password.empty()) {
        throw std::invalid_argument("the password is empty");
    }
    db2lite_sqlite_connection connection = db2lite_sqlite_connection::create(path);
    sqlite3* db = connection.handle();
    try {
        db2lite_exec(db, "PRAGMA journal_mode=WAL");
        db2lite_exec(db, "BEGIN IMMEDIATE");
        db2lite_catalog::bootstrap(db);
        insert_user(db, name, password, iterations);
        // The creator holds DBADM.
        db2lite_catalog::install_privileges(db);
        db2lite_exec(db, "COMMIT");
    } catch (...) {
        connection.close();
        db2lite_sqlite_connection::remove_files(path);
        throw;
    }
}

void add_user(const std::string& path, std::string_view user, std::string_view password,
              int iterations) {
    const std::string name = normalize_user(user);
    if (password.empty()) {
        throw std::invalid_argument("the password is empty");
    }
    db2lite_sqlite_connection connection = open(path, db2lite_open_options{});
    sqlite3* db = connection.handle();
    db2lite_exec(db, "BEGIN IMMEDIATE");
    try {
        insert_user(db, name, password, iterations);
        db2lite_exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace db2lite_database
