// Statement attributes: parameter arrays, block fetch, cursor kinds.
#include <cstring>

#include "db2lite_odbc_call.h"

namespace {

SQLRETURN set_attribute(db2lite_odbc_statement& stmt, SQLINTEGER attribute, SQLPOINTER value) {
    const auto number = reinterpret_cast<SQLULEN>(value);
    switch (attribute) {
        case SQL_ATTR_PARAMSET_SIZE:
            if (number == 0) {
                throw db2lite_msg::invalid_attribute_value();
            }
            stmt.paramset_size = number;
            return SQL_SUCCESS;
        case SQL_ATTR_PARAM_BIND_TYPE:
            stmt.param_bind_type = number;
            return SQL_SUCCESS;
        case SQL_ATTR_PARAM_STATUS_PTR:
            stmt.param_status = static_cast<SQLUSMALLINT*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_PARAMS_PROCESSED_PTR:
            stmt.params_processed = static_cast<SQLULEN*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_PARAM_OPERATION_PTR:
            stmt.param_operation = static_cast<SQLUSMALLINT*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
            stmt.param_bind_offset = static_cast<SQLULEN*>(value);
            return SQL_SUCCESS;
        case db2lite_attr_paramopt_atomic:
            if (number != db2lite_atomic_no && number != db2lite_atomic_yes) {
                throw db2lite_msg::invalid_attribute_value();
            }
            stmt.atomic = number == db2lite_atomic_yes;
            return SQL_SUCCESS;
        case SQL_ATTR_ROW_ARRAY_SIZE:
        case SQL_ROWSET_SIZE:
            if (number == 0) {
                throw db2lite_msg::invalid_attribute_value();
            }
            stmt.row_array_size = number;
            return SQL_SUCCESS;
        case SQL_ATTR_ROW_BIND_TYPE:
            stmt.row_bind_type = number;
            return SQL_SUCCESS;
        case SQL_ATTR_ROW_STATUS_PTR:
            stmt.row_status = static_cast<SQLUSMALLINT*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_ROWS_FETCHED_PTR:
            stmt.rows_fetched = static_cast<SQLULEN*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_ROW_BIND_OFFSET_PTR:
            stmt.row_bind_offset = static_cast<SQLULEN*>(value);
            return SQL_SUCCESS;
        case SQL_ATTR_MAX_ROWS:
            stmt.max_rows = number;
            return SQL_SUCCESS;
        case SQL_ATTR_QUERY_TIMEOUT:
            stmt.query_timeout = number;
            return SQL_SUCCESS;
        case SQL_ATTR_RETRIEVE_DATA:
            stmt.retrieve_data = number;
            return SQL_SUCCESS;
        case SQL_ATTR_METADATA_ID:
            stmt.metadata_id = number;
            return SQL_SUCCESS;
        case SQL_ATTR_NOSCAN:
            stmt.noscan = number;
            return SQL_SUCCESS;
        case SQL_ATTR_MAX_LENGTH:
            stmt.max_length = number;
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
            throw db2lite_msg::invalid_attribute();
    }
}

}  // namespace

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT handle, SQLINTEGER attribute,
                                                 SQLPOINTER value, SQLINTEGER) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        return set_attribute(stmt, attribute, value);
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT handle, SQLINTEGER attribute,
                                                 SQLPOINTER value, SQLINTEGER, SQLINTEGER* length) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        SQLULEN number = 0;
        void* pointer = nullptr;
        bool is_pointer = false;
        switch (attribute) {
            case SQL_ATTR_PARAMSET_SIZE:
                number = stmt.paramset_size;
                break;
            case SQL_ATTR_PARAM_BIND_TYPE:
                number = stmt.param_bind_type;
                break;
            case SQL_ATTR_PARAM_STATUS_PTR:
                pointer = stmt.param_status;
                is_pointer = true;
                break;
            case SQL_ATTR_PARAMS_PROCESSED_PTR:
                pointer = stmt.params_processed;
                is_pointer = true;
                break;
            case SQL_ATTR_PARAM_OPERATION_PTR:
                pointer = stmt.param_operation;
                is_pointer = true;
                break;
            case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
                pointer = stmt.param_bind_offset;
                is_pointer = true;
                break;
            case db2lite_attr_paramopt_atomic:
                number = stmt.atomic ? db2lite_atomic_yes : db2lite_atomic_no;
                break;
            case SQL_ATTR_ROW_ARRAY_SIZE:
            case SQL_ROWSET_SIZE:
                number = stmt.row_array_size;
                break;
            case SQL_ATTR_ROW_BIND_TYPE:
                number = stmt.row_bind_type;
                break;
            case SQL_ATTR_ROW_STATUS_PTR:
                pointer = stmt.row_status;
                is_pointer = true;
                break;
            case SQL_ATTR_ROWS_FETCHED_PTR:
                pointer = stmt.rows_fetched;
                is_pointer = true;
                break;
            case SQL_ATTR_ROW_BIND_OFFSET_PTR:
                pointer = stmt.row_bind_offset;
                is_pointer = true;
                break;
            case SQL_ATTR_ROW_NUMBER:
                if (!stmt.has_row) {
                    throw db2lite_msg::invalid_cursor_state();
                }
                number =
                    static_cast<SQLULEN>(stmt.rows_read - stmt.rowset_rows + stmt.position + 1);
                break;
            case SQL_ATTR_MAX_ROWS:
                number = stmt.max_rows;
                break;
            case SQL_ATTR_QUERY_TIMEOUT:
                number = stmt.query_timeout;
                break;
            case SQL_ATTR_RETRIEVE_DATA:
                number = stmt.retrieve_data;
                break;
            case SQL_ATTR_METADATA_ID:
                number = stmt.metadata_id;
                break;
            case SQL_ATTR_NOSCAN:
                number = stmt.noscan;
                break;
            case SQL_ATTR_MAX_LENGTH:
                number = stmt.max_length;
                break;
            case SQL_ATTR_CURSOR_TYPE:
                number = SQL_CURSOR_FORWARD_ONLY;
                break;
            case SQL_ATTR_CONCURRENCY:
                number = SQL_CONCUR_READ_ONLY;
                break;
            case SQL_ATTR_CURSOR_SCROLLABLE:
                number = SQL_NONSCROLLABLE;
                break;
            case SQL_ATTR_CURSOR_SENSITIVITY:
                number = SQL_INSENSITIVE;
                break;
            case SQL_ATTR_ASYNC_ENABLE:
            case SQL_ATTR_ENABLE_AUTO_IPD:
            case SQL_ATTR_KEYSET_SIZE:
            case SQL_ATTR_SIMULATE_CURSOR:
                number = 0;
                break;
            case SQL_ATTR_USE_BOOKMARKS:
                number = SQL_UB_OFF;
                break;
            default:
                // Descriptor handles among them: this driver has no descriptor objects.
                throw db2lite_msg::invalid_attribute();
        }
        if (value != nullptr) {
            if (is_pointer) {
                std::memcpy(value, &pointer, sizeof pointer);
            } else {
                std::memcpy(value, &number, sizeof number);
            }
        }
        if (length != nullptr) {
            *length = is_pointer ? static_cast<SQLINTEGER>(sizeof pointer)
                                 : static_cast<SQLINTEGER>(sizeof number);
        }
        return SQL_SUCCESS;
    });
}

}  // extern "C"
