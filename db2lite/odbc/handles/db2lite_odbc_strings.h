// Strings across the ODBC boundary.
#pragma once

#include <sql.h>
#include <sqlucode.h>

#include <string>
#include <string_view>

#include "odbc/handles/db2lite_odbc_handles.h"

// Strings across the ODBC boundary: SQLWCHAR is UTF-16; lengths come in characters or
// bytes depending on the function, SQL_NTS meaning null-terminated.
namespace db2lite_odbc_text {

std::string from_wide(const SQLWCHAR* text, SQLINTEGER length_in_chars);
std::string from_narrow(const SQLCHAR* text, SQLINTEGER length);

// Writes UTF-8 `value` as UTF-16 into a buffer of `capacity` characters (terminator
// included), reporting the whole length in characters; adds the 01004 truncation warning
// to `diag` when it does not fit.
void to_wide_chars(std::string_view value, SQLWCHAR* buffer, SQLLEN capacity, SQLSMALLINT* length,
                   db2lite_diagnostics& diag);
// The same with the capacity and the reported length in bytes.
void to_wide_bytes(std::string_view value, SQLPOINTER buffer, SQLLEN capacity_bytes,
                   SQLLEN* length_bytes, db2lite_diagnostics& diag);
void to_narrow(std::string_view value, SQLCHAR* buffer, SQLLEN capacity, SQLLEN* length,
               db2lite_diagnostics& diag);

}  // namespace db2lite_odbc_text
