// What the benchmarks that talk ODBC share: a failed call ends the benchmark with the
// driver's first diagnostic.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>
#include <string_view>

// Throws when `rc` is neither a success nor SQL_NO_DATA, with `what` and the message of the
// handle's first diagnostic record.
inline void bench_odbc_check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle,
                             std::string_view what) {
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) {
        return;
    }
    SQLCHAR state[6] = {};
    SQLCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
    throw std::runtime_error(std::string(what) + ": " + reinterpret_cast<char*>(message));
}
