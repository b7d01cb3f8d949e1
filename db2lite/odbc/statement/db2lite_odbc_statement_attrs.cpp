// Statement attributes: parameter arrays, block fetch, cursor kinds.
#include "odbc/handles/db2lite_odbc_answer.h"
#include "odbc/handles/db2lite_odbc_call.h"
#include "odbc/handles/db2lite_odbc_stored_attribute.h"

namespace {

using st = db2lite_odbc_statement;

// Numbers, and the addresses of the arrays and counters the driver fills.
template <typename Field>
using stored = db2lite_stored_attribute<st, Field>;

constexpr stored<SQLULEN> stored_numbers[] = {
    {SQL_ATTR_PARAMSET_SIZE, &st::paramset_size},
    {SQL_ATTR_PARAM_BIND_TYPE, &st::param_bind_type},
    {SQL_ATTR_ROW_ARRAY_SIZE, &st::row_array_size},
    {SQL_ROWSET_SIZE, &st::row_array_size},
    {SQL_ATTR_ROW_BIND_TYPE, &st::row_bind_type},
    {SQL_ATTR_MAX_ROWS, &st::max_rows},
    {SQL_ATTR_QUERY_TIMEOUT, &st::query_timeout},
    {SQL_ATTR_RETRIEVE_DATA, &st::retrieve_data},
    {SQL_ATTR_METADATA_ID, &st::metadata_id},
    {SQL_ATTR_NOSCAN, &st::noscan},
    {SQL_ATTR_MAX_LENGTH, &st::max_length},
};
constexpr stored<SQLUSMALLINT*> stored_status_arrays[] = {
    {SQL_ATTR_PARAM_STATUS_PTR, &st::param_status},
    {SQL_ATTR_PARAM_OPERATION_PTR, &st::param_operation},
    {SQL_ATTR_ROW_STATUS_PTR, &st::row_status},
};
constexpr stored<SQLULEN*> stored_counters[] = {
    {SQL_ATTR_PARAMS_PROCESSED_PTR, &st::params_processed},
    {SQL_ATTR_PARAM_BIND_OFFSET_PTR, &st::param_bind_offset},
    {SQL_ATTR_ROWS_FETCHED_PTR, &st::rows_fetched},
    {SQL_ATTR_ROW_BIND_OFFSET_PTR, &st::row_bind_offset},
};

SQLRETURN set_attribute(st& stmt, SQLINTEGER attribute, SQLPOINTER value) {
    const auto number = reinterpret_cast<SQLULEN>(value);
    switch (attribute) {
        case SQL_ATTR_PARAMSET_SIZE:
        case SQL_ATTR_ROW_ARRAY_SIZE:
        case SQL_ROWSET_SIZE:
            if (number == 0) {
                throw db2lite_msg::invalid_attribute_value();
            }
            break;  // kept below
        case db2lite_attr_paramopt_atomic:
            if (number != db2lite_atomic_no && number != db2lite_atomic_yes) {
                throw db2lite_msg::invalid_attribute_value();
            }
            stmt.atomic = number == db2lite_atomic_yes;
            return SQL_SUCCESS;
        case SQL_ATTR_CURSOR_TYPE:
            if (number != SQL_CURSOR_FORWARD_ONLY) {
                stmt.diag.add(db2lite_msg::attribute_changed_warning());
                return SQL_SUCCESS_WITH_INFO;
            }
            return SQL_SUCCESS;
        case SQL_ATTR_CONCURRENCY:
            if (number != SQL_CONCUR_READ_ONLY) {
                stmt.diag.add(db2lite_msg::attribute_changed_warning());
                return SQL_SUCCESS_WITH_INFO;
            }
            return SQL_SUCCESS;
        case SQL_ATTR_CURSOR_SCROLLABLE:
            if (number != SQL_NONSCROLLABLE) {
                throw db2lite_msg::driver_not_capable();
            }
            return SQL_SUCCESS;
        case SQL_ATTR_CURSOR_SENSITIVITY:
        case SQL_ATTR_ASYNC_ENABLE:
        case SQL_ATTR_ENABLE_AUTO_IPD:
        case SQL_ATTR_KEYSET_SIZE:
        case SQL_ATTR_SIMULATE_CURSOR:
            if (number != 0) {
                throw db2lite_msg::driver_not_capable();
            }
            return SQL_SUCCESS;
        case SQL_ATTR_USE_BOOKMARKS:
            if (number != SQL_UB_OFF) {
                throw db2lite_msg::driver_not_capable();
            }
            return SQL_SUCCESS;
        default:
            break;
    }
    if (const auto field = db2lite_stored_field(stored_numbers, attribute)) {
        stmt.*field = number;
    } else if (const auto array = db2lite_stored_field(stored_status_arrays, attribute)) {
        stmt.*array = static_cast<SQLUSMALLINT*>(value);
    } else if (const auto counter = db2lite_stored_field(stored_counters, attribute)) {
        stmt.*counter = static_cast<SQLULEN*>(value);
    } else {
        throw db2lite_msg::invalid_attribute();
    }
    return SQL_SUCCESS;
}

// The attributes not kept as set: the atomic flag, the row number, and the cursor kinds
// this driver does not vary.
SQLULEN get_attribute(const st& stmt, SQLINTEGER attribute) {
    switch (attribute) {
        case db2lite_attr_paramopt_atomic:
            return stmt.atomic ? db2lite_atomic_yes : db2lite_atomic_no;
        case SQL_ATTR_ROW_NUMBER:
            if (!stmt.has_row) {
                throw db2lite_msg::invalid_cursor_state();
            }
            return static_cast<SQLULEN>(stmt.rows_read - stmt.rowset_rows + stmt.position + 1);
        case SQL_ATTR_CURSOR_TYPE:
            return SQL_CURSOR_FORWARD_ONLY;
        case SQL_ATTR_CONCURRENCY:
            return SQL_CONCUR_READ_ONLY;
        case SQL_ATTR_CURSOR_SCROLLABLE:
            return SQL_NONSCROLLABLE;
        case SQL_ATTR_CURSOR_SENSITIVITY:
            return SQL_INSENSITIVE;
        case SQL_ATTR_ASYNC_ENABLE:
        case SQL_ATTR_ENABLE_AUTO_IPD:
        case SQL_ATTR_KEYSET_SIZE:
        case SQL_ATTR_SIMULATE_CURSOR:
            return 0;
        case SQL_ATTR_USE_BOOKMARKS:
            return SQL_UB_OFF;
        default:
            // Descriptor handles among them: this driver has no descriptor objects.
            throw db2lite_msg::invalid_attribute();
    }
}

}  // namespace

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT handle, SQLINTEGER attribute,
                                                 SQLPOINTER value, SQLINTEGER) {
    return db2lite_statement_call(
        handle, [&](st& stmt) -> SQLRETURN { return set_attribute(stmt, attribute, value); });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT handle, SQLINTEGER attribute,
                                                 SQLPOINTER value, SQLINTEGER, SQLINTEGER* length) {
    return db2lite_statement_call(handle, [&](st& stmt) -> SQLRETURN {
        if (const auto field = db2lite_stored_field(stored_numbers, attribute)) {
            return db2lite_answer(value, length, stmt.*field);
        }
        if (const auto array = db2lite_stored_field(stored_status_arrays, attribute)) {
            return db2lite_answer(value, length, static_cast<void*>(stmt.*array));
        }
        if (const auto counter = db2lite_stored_field(stored_counters, attribute)) {
            return db2lite_answer(value, length, static_cast<void*>(stmt.*counter));
        }
        return db2lite_answer(value, length, get_attribute(stmt, attribute));
    });
}

}  // extern "C"
