// Where the n-th element of a bound array lies.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstddef>

// The layout of the arrays an application binds, parameters and result columns alike: how
// many bytes one element of a C type takes and where the element of a row lies.
namespace db2lite_odbc_binding {

// Bytes one element of a fixed-size C type takes; 0 for character and binary types and for
// C types the driver does not convert.
inline SQLLEN c_type_size(SQLSMALLINT c_type) {
    switch (c_type) {
        case SQL_C_SLONG:
        case SQL_C_ULONG:
        case SQL_C_LONG:
        case SQL_C_FLOAT:
            return 4;
        case SQL_C_SSHORT:
        case SQL_C_USHORT:
        case SQL_C_SHORT:
            return 2;
        case SQL_C_STINYINT:
        case SQL_C_UTINYINT:
        case SQL_C_TINYINT:
        case SQL_C_BIT:
            return 1;
        case SQL_C_SBIGINT:
        case SQL_C_UBIGINT:
        case SQL_C_DOUBLE:
            return 8;
        case SQL_C_TYPE_DATE:
        case SQL_C_DATE:
            return sizeof(SQL_DATE_STRUCT);
        case SQL_C_TYPE_TIME:
        case SQL_C_TIME:
            return sizeof(SQL_TIME_STRUCT);
        case SQL_C_TYPE_TIMESTAMP:
        case SQL_C_TIMESTAMP:
            return sizeof(SQL_TIMESTAMP_STRUCT);
        case SQL_C_NUMERIC:
            return sizeof(SQL_NUMERIC_STRUCT);
        default:
            return 0;
    }
}

// The C types the driver converts values from and to.
inline bool is_supported_c_type(SQLSMALLINT c_type) {
    return c_type == SQL_C_CHAR || c_type == SQL_C_WCHAR || c_type == SQL_C_BINARY ||
           c_type_size(c_type) > 0;
}

static_assert(SQL_BIND_BY_COLUMN == SQL_PARAM_BIND_BY_COLUMN);

inline SQLLEN offset_of(const SQLULEN* bind_offset) {
    return bind_offset != nullptr ? static_cast<SQLLEN>(*bind_offset) : 0;
}

// The value of row `row` in an array bound at `base` (null when nothing is bound). An array
// bound column-wise steps by one element: the size of its C type, or the buffer length the
// application gave for character and binary types; one bound row-wise steps by the row size
// `bind_type` holds. Both start after the bind offset, when the application set one.
inline char* value_address(void* base, SQLSMALLINT c_type, SQLLEN buffer_length, SQLULEN bind_type,
                           const SQLULEN* bind_offset, std::size_t row) {
    if (base == nullptr) {
        return nullptr;
    }
    SQLLEN stride = static_cast<SQLLEN>(bind_type);
    if (bind_type == SQL_BIND_BY_COLUMN) {
        const SQLLEN fixed = c_type_size(c_type);
        stride = fixed > 0 ? fixed : buffer_length;
    }
    return static_cast<char*>(base) + offset_of(bind_offset) + static_cast<SQLLEN>(row) * stride;
}

// The length or indicator of row `row` in an array bound at `base`, laid out as values are.
inline SQLLEN* indicator_address(SQLLEN* base, SQLULEN bind_type, const SQLULEN* bind_offset,
                                 std::size_t row) {
    if (base == nullptr) {
        return nullptr;
    }
    const SQLLEN stride = bind_type == SQL_BIND_BY_COLUMN ? static_cast<SQLLEN>(sizeof(SQLLEN))
                                                          : static_cast<SQLLEN>(bind_type);
    return reinterpret_cast<SQLLEN*>(reinterpret_cast<char*>(base) + offset_of(bind_offset) +
                                     static_cast<SQLLEN>(row) * stride);
}

}  // namespace db2lite_odbc_binding
