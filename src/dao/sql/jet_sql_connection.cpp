#include "dao/sql/jet_sql_connection.h"

#include <cstring>

#include "dao/sql/common/jet_sql_collation.h"
#include "dao/sql/common/jet_sql_error.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

bool is_copy_table(const char* name) {
    if (name == nullptr || name[0] != 't' || name[1] == '\0') {
        return false;
    }
    for (const char* p = name + 1; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
    }
    return true;
}

// A translated query may read the copies and call the functions it is given, nothing
// else: no other table, no PRAGMA, ATTACH, writing or schema change.
int authorize(void* data, int action, const char* first, const char* second, const char*,
              const char*) {
    const auto* connection = static_cast<const jet_sql_connection*>(data);
    if (!connection->authorizing) {
        return SQLITE_OK;
    }
    switch (action) {
        case SQLITE_SELECT:
            return SQLITE_OK;
        case SQLITE_READ:
            return is_copy_table(first) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_FUNCTION:
            return second != nullptr && jet_sql_function_allowed(second) ? SQLITE_OK : SQLITE_DENY;
        default:
            TK_TRACE(2, "jet_sql_connection: refused action %d (%s, %s)", action,
                     first != nullptr ? first : "", second != nullptr ? second : "");
            return SQLITE_DENY;
    }
}

}  // namespace

jet_sql_connection::jet_sql_connection() {
    // An empty file name gives a private temporary database: it lives in the page cache
    // and spills to a temporary file only when the copies outgrow the cache, so memory
    // stays bounded whatever the size of the tables.
    const int rc = sqlite3_open_v2(
        "", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_PRIVATECACHE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        throw tk_exception("Cannot open the query engine's database: " + message,
                           tk_exception::level_fatal);
    }
    try {
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
        // Texts stay UTF-16 from the Access reader to the cursor: no conversion either way.
        execute("PRAGMA encoding = 'UTF-16'");
        // Larger pages copy wide rows and long memos with fewer page splits.
        execute("PRAGMA page_size = 16384");
        execute("PRAGMA journal_mode = MEMORY");
        execute("PRAGMA synchronous = OFF");
        execute("PRAGMA cache_size = -65536");
        execute("PRAGMA temp_store = FILE");
        jet_sql_register_collation(db);
        jet_sql_register_functions(db, functions);
        sqlite3_set_authorizer(db, authorize, this);
    } catch (...) {
        sqlite3_close(db);
        db = nullptr;
        throw;
    }
}

jet_sql_connection::~jet_sql_connection() {
    if (db != nullptr && sqlite3_close(db) != SQLITE_OK) {
        TK_TRACE(2, "jet_sql_connection: close failed: %s", sqlite3_errmsg(db));
        sqlite3_close_v2(db);
    }
}

void jet_sql_connection::execute(const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        if (rc == SQLITE_NOMEM) {
            throw std::bad_alloc();
        }
        throw tk_exception("The query engine failed: " + message, tk_exception::level_fatal);
    }
}

void jet_sql_connection::fail(int rc, const char* what) {
    if (functions.error_number != 0) {
        const std::int32_t number = functions.error_number;
        std::string message = std::move(functions.error_message);
        functions.error_number = 0;
        functions.error_message.clear();
        throw jet_sql_error(number, std::move(message));
    }
    const std::string message = sqlite3_errmsg(db);
    TK_TRACE(2, "%s failed (%d): %s", what, rc, message.c_str());
    switch (rc & 0xFF) {
        case SQLITE_NOMEM:
            throw std::bad_alloc();
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            throw tk_exception("Cannot write the query's temporary tables: " + message,
                               tk_exception::level_fatal);
        default:
            break;
    }
    if (message.find("integer overflow") != std::string::npos) {
        throw jet_sql_error(jet_sql_error::overflow, "Overflow");
    }
    throw jet_sql_error(jet_sql_error::unsupported, std::string(what) + ": " + message);
}
