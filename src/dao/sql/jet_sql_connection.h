#pragma once

#include <sqlite3.h>

#include <string>

#include "dao/sql/functions/jet_sql_functions.h"

// The SQLite database that holds a session's copies, shared by the session and its
// cursors so that whichever ends last closes it.
struct jet_sql_connection {
    jet_sql_connection();
    ~jet_sql_connection();
    jet_sql_connection(const jet_sql_connection&) = delete;
    jet_sql_connection& operator=(const jet_sql_connection&) = delete;

    // Runs statements of our own (not a translated query); raises on failure.
    void execute(const char* sql);
    // The error a failed step or prepare stands for, as an exception to raise.
    [[noreturn]] void fail(int rc, const char* what);

    sqlite3* db = nullptr;
    jet_sql_function_state functions;
    bool authorizing = false;  // while a translated query is prepared
};
