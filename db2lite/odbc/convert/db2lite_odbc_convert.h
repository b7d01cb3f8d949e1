// Values out to the application: stored form to C type.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>

#include "engine/values/db2lite_cell.h"
#include "engine/values/db2lite_types.h"

// A stored value of a result column converted to the C type the application asked for,
// by ODBC's conversion rules. Conversion errors raise (22003, 22018, 07006, 22002).
enum class db2lite_conversion { ok, truncated, fraction_truncated };

struct db2lite_out_buffer {
    SQLSMALLINT c_type = SQL_C_CHAR;
    SQLPOINTER value = nullptr;
    SQLLEN capacity = 0;
    SQLLEN* indicator = nullptr;
};

namespace db2lite_odbc_convert {

// SQL_C_DEFAULT resolved for the column's type; raises HY003 for a C type not handled.
SQLSMALLINT resolve_c_type(SQLSMALLINT c_type, const db2lite_type& type);
bool is_variable_length(SQLSMALLINT c_type);  // CHAR, WCHAR, BINARY: readable in pieces

db2lite_conversion convert(const db2lite_cell& cell, const db2lite_type& type,
                           const db2lite_out_buffer& out);

// The whole character (UTF-8 for CHAR, UTF-16 bytes for WCHAR) or binary form of a value,
// for SQLGetData in pieces.
void value_bytes(const db2lite_cell& cell, const db2lite_type& type, SQLSMALLINT c_type,
                 std::string& out);

}  // namespace db2lite_odbc_convert
