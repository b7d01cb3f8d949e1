// Connecting and disconnecting.
#include "engine/db2lite_password.h"
#include "odbc/connection/db2lite_odbc_settings.h"
#include "odbc/handles/db2lite_odbc_call.h"
#include "odbc/handles/db2lite_odbc_strings.h"

namespace {

SQLRETURN open_engine(db2lite_odbc_connection& dbc, db2lite_connect_request& request) {
    if (dbc.engine) {
        throw db2lite_msg::connection_in_use();
    }
    if (request.settings.database.empty()) {
        db2lite_password::wipe(request.settings.password);
        throw db2lite_msg::database_not_found(request.dsn);
    }
    try {
        dbc.engine = std::make_unique<db2lite_connection>(request.settings);
    } catch (...) {
        db2lite_password::wipe(request.settings.password);
        throw;
    }
    db2lite_password::wipe(request.settings.password);
    dbc.engine->set_autocommit(dbc.autocommit);
    if (!dbc.initial_schema.empty()) {
        dbc.engine->set_current_schema(dbc.initial_schema);
    }
    dbc.data_source = request.dsn;
    dbc.database = request.settings.database;
    dbc.round_trip_delay = request.round_trip_delay;
    return SQL_SUCCESS;
}

}  // namespace

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLConnectW(SQLHDBC handle, SQLWCHAR* dsn, SQLSMALLINT dsn_length,
                                             SQLWCHAR* user, SQLSMALLINT user_length,
                                             SQLWCHAR* password, SQLSMALLINT password_length) {
    return db2lite_connection_call(handle, [&](db2lite_odbc_connection& dbc) -> SQLRETURN {
        db2lite_connect_request request;
        request.dsn = db2lite_odbc_text::from_wide(dsn, dsn_length);
        request.settings.user = db2lite_odbc_text::from_wide(user, user_length);
        request.settings.password = db2lite_odbc_text::from_wide(password, password_length);
        db2lite_read_data_source(request);
        return open_engine(dbc, request);
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC handle, SQLHWND, SQLWCHAR* in,
                                                   SQLSMALLINT in_length, SQLWCHAR* out,
                                                   SQLSMALLINT out_capacity,
                                                   SQLSMALLINT* out_length,
                                                   SQLUSMALLINT completion) {
    return db2lite_connection_call(handle, [&](db2lite_odbc_connection& dbc) -> SQLRETURN {
        std::string text = db2lite_odbc_text::from_wide(in, in_length);
        db2lite_connect_request request;
        for (const auto& [key, value] : db2lite_parse_connection_string(text)) {
            db2lite_apply_setting(request, key, value, true);
        }
        db2lite_password::wipe(text);
        db2lite_read_data_source(request);
        if (completion != SQL_DRIVER_NOPROMPT &&
            (request.settings.user.empty() || request.settings.password.empty())) {
            // There is no dialog to ask with.
            db2lite_password::wipe(request.settings.password);
            throw db2lite_msg::security_failed();
        }
        open_engine(dbc, request);
        // The completed string leaves the password out: it is the application's to keep.
        db2lite_odbc_text::to_wide_chars(db2lite_completed_connection_string(request), out,
                                         out_capacity, out_length, dbc.diag);
        return db2lite_success(dbc);
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLDisconnect(SQLHDBC handle) {
    return db2lite_connection_call(handle, [&](db2lite_odbc_connection& dbc) -> SQLRETURN {
        if (!dbc.engine) {
            throw db2lite_msg::connection_not_open();
        }
        if (dbc.engine->has_uncommitted_work()) {
            throw db2lite_msg::cli(124, "25000", "Invalid transaction state.");
        }
        // Statements still allocated end with the connection.
        while (!dbc.statements.empty()) {
            db2lite_free_statement(dbc.statements.back());
        }
        dbc.engine.reset();
        return SQL_SUCCESS;
    });
}

}  // extern "C"
