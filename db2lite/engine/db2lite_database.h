// A db2lite database file as a whole: creating one with its catalog and first user, adding
// users, checking a user's password, and opening one for a connection with its catalog
// checked and brought up to date. The `db2lite` command and every connection start here.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "engine/storage/db2lite_sqlite_connection.h"

namespace db2lite_database {

// Raises SQL1032N when the file is missing, unreadable or not a db2lite database (or one of
// a format this build cannot bring up to date), SQL0911N when it stays locked.
db2lite_sqlite_connection open(const std::string& path, const db2lite_open_options& options);

// True when a stored user of that name (upper-cased) has that password.
bool authenticate(sqlite3* db, std::string_view user, std::string_view password);

// A new database file with its catalog and first user; an existing file is refused.
void create(const std::string& path, std::string_view user, std::string_view password,
            int iterations);
void add_user(const std::string& path, std::string_view user, std::string_view password,
              int iterations);

// The user who holds DBADM over the database (the one who created it).
std::string administrator(const std::string& path);
// User names are authorization IDs: upper case, 1 to 128 bytes, no blanks.
std::string normalize_user(std::string_view user);

}  // namespace db2lite_database
