// What ODBC and DB2's CLI call each DB2 type: the SQL type codes, the sizes SQLColumns,
// SQLDescribeCol and SQLColAttribute report, and the C type SQL_C_DEFAULT stands for. The
// engine knows DB2's types; how they look through ODBC is the driver's business.
#pragma once

#include <sql.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/values/db2lite_types.h"

namespace db2lite_odbc_types {

// DB2's extra CLI type codes, beside ODBC's.
constexpr SQLSMALLINT sql_graphic = -95;
constexpr SQLSMALLINT sql_vargraphic = -96;
constexpr SQLSMALLINT sql_blob = -98;
constexpr SQLSMALLINT sql_clob = -99;
constexpr SQLSMALLINT sql_dbclob = -350;
constexpr SQLSMALLINT sql_decfloat = -360;
constexpr SQLSMALLINT sql_xml = -370;
constexpr SQLSMALLINT sql_boolean = 16;

// The concise SQL type (SQL_DESC_CONCISE_TYPE, SQLColumns' DATA_TYPE).
SQLSMALLINT odbc_type(const db2lite_type& type);
// SQLColumns' TYPE_NAME and SQL_DESC_TYPE_NAME.
std::string_view odbc_type_name(const db2lite_type& type);
std::int64_t column_size(const db2lite_type& type);
std::int64_t buffer_length(const db2lite_type& type);
std::int64_t display_size(const db2lite_type& type);
std::optional<std::int16_t> decimal_digits(const db2lite_type& type);
std::optional<std::int16_t> precision_radix(const db2lite_type& type);
std::optional<std::int64_t> char_octet_length(const db2lite_type& type);
// SQL_CODE_DATE, SQL_CODE_TIME or SQL_CODE_TIMESTAMP; 0 for the other types.
std::int16_t datetime_subcode(const db2lite_type& type);
// SQL_DESC_PRECISION: digits for numbers, fraction digits for TIME/TIMESTAMP, the length
// for strings (as DB2's CLI answers it).
std::int64_t precision(const db2lite_type& type);
// The C type SQL_C_DEFAULT stands for.
SQLSMALLINT default_c_type(const db2lite_type& type);

}  // namespace db2lite_odbc_types
