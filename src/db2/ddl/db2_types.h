#pragma once

#include <cstdint>
#include <string>

#include "db2/cli/db2_cli.h"
#include "ole/ole_types.h"

struct t_ftd;

// Text and binary columns up to this size are VARGRAPHIC / VARCHAR FOR BIT DATA; longer or
// unlimited ones are large objects.
inline constexpr std::uint32_t db2_max_varying_size = 32672;

// The DB2 column type of a field, as written after its name in CREATE TABLE. An unknown
// value type is an internal error.
std::u16string db2_column_type(const t_ftd& field);

// The value type a DB2 column of this SQL type is read into.
VARTYPE get_vartype(SQLSMALLINT sql_type);

inline bool db2_is_unbounded_size(std::uint32_t size) noexcept {
    return size == 0 || size > db2_max_varying_size;
}

// A column created as CLOB or BLOB: it takes no DEFAULT clause.
inline bool db2_takes_no_default(VARTYPE type, std::uint32_t size) noexcept {
    return (type == VT_BSTR || type == VT_BLOB) && db2_is_unbounded_size(size);
}

// A large-object column: created without NOT NULL and without identity.
inline bool db2_is_large_object(VARTYPE type, std::uint32_t size) noexcept {
    return (type == VT_BSTR || type == VT_BLOB || type == VT_UI1_ARRAY) &&
           db2_is_unbounded_size(size);
}

// A column no index can include.
inline bool db2_cannot_be_indexed(VARTYPE type, std::uint32_t size) noexcept {
    return (type == VT_BSTR || type == VT_BLOB || type == VT_BLOB_OBJECT || type == VT_UI1_ARRAY) &&
           db2_is_unbounded_size(size);
}

// SQL types whose values are exchanged as data at execution and read back in pieces.
inline bool db2_is_lob_sql_type(SQLSMALLINT sql_type) noexcept {
    return sql_type == SQL_BLOB || sql_type == SQL_CLOB || sql_type == SQL_DBCLOB ||
           sql_type == SQL_XML;
}

// Character and graphic types, large ones included. Their column size is the declared
// length (graphic ones count characters), while their buffer length counts bytes.
inline bool db2_is_character_sql_type(SQLSMALLINT sql_type) noexcept {
    switch (sql_type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
        case SQL_GRAPHIC:
        case SQL_VARGRAPHIC:
        case SQL_LONGVARGRAPHIC:
        case SQL_CLOB:
        case SQL_DBCLOB:
            return true;
        default:
            return false;
    }
}
