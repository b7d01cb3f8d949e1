#include "engine/execution/db2lite_monitor.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/execution/db2lite_functions.h"
#include "engine/storage/db2lite_applications.h"

namespace {

const db2lite_function_context* context_of(sqlite3_context* ctx) {
    return static_cast<const db2lite_function_context*>(sqlite3_user_data(ctx));
}

void text_result(sqlite3_context* ctx, const std::string& text) {
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void application_id_function(sqlite3_context* ctx, int, sqlite3_value**) {
    text_result(ctx, context_of(ctx)->application.id);
}

void application_handle_function(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int64(ctx, context_of(ctx)->application.handle);
}

// The columns DB2's MON_GET_CONNECTION returns that db2lite knows, then its arguments as
// hidden columns, which is how SQLite passes a table-valued function's arguments.
enum column : int {
    application_handle,
    application_name,
    application_id,
    member,
    client_pid,
    session_auth_id,
    handle_argument,
    member_argument,
    system_argument,
};

constexpr const char* schema =
    "CREATE TABLE x(APPLICATION_HANDLE BIGINT, APPLICATION_NAME VARCHAR(128), "
    "APPLICATION_ID VARCHAR(128), MEMBER SMALLINT, CLIENT_PID BIGINT, "
    "SESSION_AUTH_ID VARCHAR(128), handle_argument HIDDEN, member_argument HIDDEN, "
    "system_argument HIDDEN)";

struct connection_table {
    sqlite3_vtab base{};
    const db2lite_function_context* context = nullptr;
};

struct connection_cursor {
    sqlite3_vtab_cursor base{};
    std::vector<db2lite_application_info> rows;
    std::size_t at = 0;
};

int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = sqlite3_declare_vtab(db, schema);
    if (rc != SQLITE_OK) {
        return rc;
    }
    auto* table = new connection_table;
    table->context = static_cast<const db2lite_function_context*>(aux);
    *out = &table->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab) {
    delete reinterpret_cast<connection_table*>(vtab);
    return SQLITE_OK;
}

// Each argument given is an equality on its hidden column: the plan hands them to filter in
// column order, and idxNum says which were given.
int best_index(sqlite3_vtab*, sqlite3_index_info* info) {
    int given = 0;
    int arguments[3] = {-1, -1, -1};
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        const int argument = constraint.iColumn - handle_argument;
        if (argument < 0 || argument > 2) {
            continue;
        }
        if (!constraint.usable || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) {
            return SQLITE_CONSTRAINT;
        }
        arguments[argument] = i;
    }
    int next = 1;
    for (int argument = 0; argument < 3; ++argument) {
        if (arguments[argument] >= 0) {
            given |= 1 << argument;
            info->aConstraintUsage[arguments[argument]].argvIndex = next++;
            info->aConstraintUsage[arguments[argument]].omit = 1;
        }
    }
    info->idxNum = given;
    info->estimatedCost = 10;
    return SQLITE_OK;
}

int open_cursor(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new connection_cursor;
    *out = &cursor->base;
    return SQLITE_OK;
}

int close_cursor(sqlite3_vtab_cursor* cur) {
    delete reinterpret_cast<connection_cursor*>(cur);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* cur, int given, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = reinterpret_cast<connection_cursor*>(cur);
    const auto* table = reinterpret_cast<connection_table*>(cur->pVtab);
    cursor->rows = db2lite_connected_applications(table->context->database);
    cursor->at = 0;
    // A null handle means every connection; the member and the system applications do not
    // narrow anything in a database of one member without system applications.
    if ((given & 1) != 0 && argc > 0 && sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        const sqlite3_int64 handle = sqlite3_value_int64(argv[0]);
        std::erase_if(cursor->rows, [&](const auto& row) { return row.handle != handle; });
    }
    return SQLITE_OK;
}

int next_row(sqlite3_vtab_cursor* cur) {
    ++reinterpret_cast<connection_cursor*>(cur)->at;
    return SQLITE_OK;
}

int at_end(sqlite3_vtab_cursor* cur) {
    const auto* cursor = reinterpret_cast<connection_cursor*>(cur);
    return cursor->at >= cursor->rows.size() ? 1 : 0;
}

int column_value(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int index) {
    const auto* cursor = reinterpret_cast<connection_cursor*>(cur);
    const db2lite_application_info& row = cursor->rows[cursor->at];
    switch (index) {
        case application_handle:
            sqlite3_result_int64(ctx, row.handle);
            break;
        case application_name:
            text_result(ctx, row.name);
            break;
        case application_id:
            text_result(ctx, row.id);
            break;
        case member:
            sqlite3_result_int(ctx, 0);
            break;
        case client_pid:
            sqlite3_result_int64(ctx, row.client_pid);
            break;
        case session_auth_id:
            text_result(ctx, row.user);
            break;
        default:
            sqlite3_result_null(ctx);
            break;
    }
    return SQLITE_OK;
}

int row_id(sqlite3_vtab_cursor* cur, sqlite3_int64* out) {
    *out = static_cast<sqlite3_int64>(reinterpret_cast<connection_cursor*>(cur)->at);
    return SQLITE_OK;
}

sqlite3_module make_module() {
    sqlite3_module module;
    std::memset(&module, 0, sizeof module);
    // No xCreate: the table exists only as the function, never in a schema.
    module.xConnect = connect;
    module.xBestIndex = best_index;
    module.xDisconnect = disconnect;
    module.xOpen = open_cursor;
    module.xClose = close_cursor;
    module.xFilter = filter;
    module.xNext = next_row;
    module.xEof = at_end;
    module.xColumn = column_value;
    module.xRowid = row_id;
    return module;
}

const sqlite3_module connection_module = make_module();

}  // namespace

void db2lite_register_monitor(sqlite3* db, db2lite_function_context* context) {
    sqlite3_create_function(db, "MON_GET_APPLICATION_ID", 0, SQLITE_UTF8, context,
                            application_id_function, nullptr, nullptr);
    sqlite3_create_function(db, "MON_GET_APPLICATION_HANDLE", 0, SQLITE_UTF8, context,
                            application_handle_function, nullptr, nullptr);
    sqlite3_create_module(db, db2lite_mon_get_connection_table, &connection_module, context);
}
