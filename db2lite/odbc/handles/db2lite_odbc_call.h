// The frame every ODBC entry point runs in.
#pragma once

#include <new>
#include <stdexcept>
#include <thread>

#include "engine/errors/db2lite_messages.h"
#include "odbc/handles/db2lite_odbc_handles.h"

// The entry points are exported with C linkage and nothing else leaves the driver.
#define DB2LITE_EXPORT __attribute__((visibility("default")))

// Runs the body of an ODBC function for a handle: clears the handle's diagnostics first
// (as ODBC requires), and turns every exception into a diagnostic record and its return
// code, so that nothing ever unwinds into the driver manager.
template <typename Body>
SQLRETURN db2lite_odbc_call(db2lite_odbc_handle* handle, Body&& body) {
    handle->diag.clear();
    SQLRETURN rc;
    try {
        rc = body();
    } catch (const db2lite_error& error) {
        handle->diag.add(error);
        rc = error.is_warning() ? SQL_SUCCESS_WITH_INFO : SQL_ERROR;
    } catch (const std::bad_alloc&) {
        handle->diag.add(db2lite_msg::memory_allocation_failure());
        rc = SQL_ERROR;
    } catch (const std::exception& error) {
        handle->diag.add(db2lite_msg::system_error(error.what()));
        rc = SQL_ERROR;
    }
    handle->diag.return_code = rc;
    return rc;
}

// A statement call: checks the handle and holds its connection's lock throughout.
template <typename Body>
SQLRETURN db2lite_statement_call(SQLHSTMT handle, Body&& body) {
    db2lite_odbc_statement* stmt = db2lite_stmt_of(handle);
    if (stmt == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    std::lock_guard<std::recursive_mutex> lock(stmt->connection->mutex);
    return db2lite_odbc_call(stmt, [&] { return body(*stmt); });
}

// One round trip to the server (an execution, a fetch, a catalog call): the data
// source's simulated network delay, when it sets one.
inline void db2lite_round_trip(const db2lite_odbc_connection& dbc) {
    if (dbc.round_trip_delay.count() > 0) {
        std::this_thread::sleep_for(dbc.round_trip_delay);
    }
}

template <typename Body>
SQLRETURN db2lite_connection_call(SQLHDBC handle, Body&& body) {
    db2lite_odbc_connection* dbc = db2lite_dbc_of(handle);
    if (dbc == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    std::lock_guard<std::recursive_mutex> lock(dbc->mutex);
    return db2lite_odbc_call(dbc, [&] { return body(*dbc); });
}

// The return code of a call that produced warnings: SQL_SUCCESS_WITH_INFO when the
// handle holds diagnostic records.
inline SQLRETURN db2lite_success(const db2lite_odbc_handle& handle) {
    return handle.diag.records.empty() ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}
