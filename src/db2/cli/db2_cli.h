#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>
#include <string_view>

// The DB2 call level interface as reached through the ODBC driver manager: ODBC's own
// headers, plus the codes DB2's CLI adds to them (type codes of graphic, large-object,
// DECFLOAT and XML columns, and DB2's connection and array attributes).

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR must be a UTF-16 code unit");

inline constexpr SQLSMALLINT SQL_GRAPHIC = -95;
inline constexpr SQLSMALLINT SQL_VARGRAPHIC = -96;
inline constexpr SQLSMALLINT SQL_LONGVARGRAPHIC = -97;
inline constexpr SQLSMALLINT SQL_BLOB = -98;
inline constexpr SQLSMALLINT SQL_CLOB = -99;
inline constexpr SQLSMALLINT SQL_DBCLOB = -350;
inline constexpr SQLSMALLINT SQL_DECFLOAT = -360;
inline constexpr SQLSMALLINT SQL_XML = -370;

// Connection type: concurrent transactions.
inline constexpr SQLINTEGER SQL_ATTR_CONNECTTYPE = 1255;
inline constexpr SQLINTEGER SQL_CONCURRENT_TRANS = 1;

// Array input executed row by row, each row succeeding or failing on its own.
inline constexpr SQLINTEGER SQL_ATTR_PARAMOPT_ATOMIC = 1256;
inline constexpr SQLINTEGER SQL_ATOMIC_NO = 0;

// Native error codes that get texts of their own.
inline constexpr SQLINTEGER db2_native_no_server = -1032;
inline constexpr SQLINTEGER db2_native_bad_credentials = -30082;

// SQLSetEnvAttr, SQLSetConnectAttr and SQLSetStmtAttr take an integer attribute's value in
// their SQLPOINTER argument: the number itself travels there, it is never an address, so
// this cast is what the interface demands.
inline SQLPOINTER db2_attr_value(SQLULEN value) noexcept {
    return reinterpret_cast<SQLPOINTER>(value);  // NOLINT(performance-no-int-to-ptr): see above
}

// Wide text for the W entry points. The driver manager never writes into input strings;
// the CLI prototypes are simply not const-correct.
inline SQLWCHAR* db2_sqlw(const std::u16string& text) noexcept {
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str()));
}

inline SQLWCHAR* db2_sqlw(char16_t* text) noexcept {
    return reinterpret_cast<SQLWCHAR*>(text);
}

inline const char16_t* db2_u16(const SQLWCHAR* text) noexcept {
    return reinterpret_cast<const char16_t*>(text);
}
