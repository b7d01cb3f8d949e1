// DB2's monitoring routines about connections, as far as a client needs them to tell its
// own connection from others and whether another one is still connected:
// MON_GET_APPLICATION_ID() and MON_GET_APPLICATION_HANDLE() (the calling connection), and
// the table function MON_GET_CONNECTION(handle, member[, system]) (every connection, or the
// one whose handle is given), which the rewriter turns into the SQLite table-valued function
// db2lite_mon_get_connection.
#pragma once

#include <sqlite3.h>

struct db2lite_function_context;

inline constexpr const char* db2lite_mon_get_connection_table = "db2lite_mon_get_connection";

void db2lite_register_monitor(sqlite3* db, db2lite_function_context* context);
