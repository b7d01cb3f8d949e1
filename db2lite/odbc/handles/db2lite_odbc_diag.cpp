// Diagnostic records: SQLGetDiagRecW and SQLGetDiagFieldW. The driver manager needs both,
// or it puts its own record in place of the driver's.

#include "odbc/handles/db2lite_odbc_answer.h"
#include "odbc/handles/db2lite_odbc_call.h"
#include "odbc/handles/db2lite_odbc_strings.h"

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT type, SQLHANDLE handle,
                                                SQLSMALLINT number, SQLWCHAR* state,
                                                SQLINTEGER* native, SQLWCHAR* message,
                                                SQLSMALLINT capacity, SQLSMALLINT* length) {
    db2lite_odbc_handle* h = db2lite_handle_of(type, handle);
    if (h == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    if (number < 1 || capacity < 0) {
        return SQL_ERROR;
    }
    if (static_cast<std::size_t>(number) > h->diag.records.size()) {
        return SQL_NO_DATA;
    }
    const db2lite_diag_record& record = h->diag.records[static_cast<std::size_t>(number - 1)];
    if (state != nullptr) {
        for (std::size_t i = 0; i < 5; ++i) {
            const char c = i < record.state.size() ? record.state[i] : '0';
            state[i] = static_cast<SQLWCHAR>(static_cast<unsigned char>(c));
        }
        state[5] = 0;
    }
    if (native != nullptr) {
        *native = record.native;
    }
    // The record's own list must not change while it is read: truncation is only reported.
    db2lite_diagnostics scratch;
    db2lite_odbc_text::to_wide_chars(record.message, message, capacity, length, scratch);
    return scratch.records.empty() ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT type, SQLHANDLE handle,
                                                  SQLSMALLINT number, SQLSMALLINT field,
                                                  SQLPOINTER value, SQLSMALLINT capacity,
                                                  SQLSMALLINT* length) {
    db2lite_odbc_handle* h = db2lite_handle_of(type, handle);
    if (h == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    const db2lite_diagnostics& diag = h->diag;
    db2lite_diagnostics scratch;
    auto text = [&](std::string_view s) {
        SQLLEN bytes = 0;
        db2lite_odbc_text::to_wide_bytes(s, value, capacity, &bytes, scratch);
        if (length != nullptr) {
            *length = static_cast<SQLSMALLINT>(bytes);
        }
        return scratch.records.empty() ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
    };
    switch (field) {
        case SQL_DIAG_NUMBER:
            db2lite_store(value, static_cast<SQLINTEGER>(diag.records.size()));
            return SQL_SUCCESS;
        case SQL_DIAG_RETURNCODE:
            db2lite_store(value, diag.return_code);
            return SQL_SUCCESS;
        case SQL_DIAG_ROW_COUNT:
        case SQL_DIAG_CURSOR_ROW_COUNT:
            if (type != SQL_HANDLE_STMT) {
                return SQL_ERROR;
            }
            db2lite_store(value,
                          static_cast<SQLLEN>(static_cast<db2lite_odbc_statement*>(h)->row_count));
            return SQL_SUCCESS;
        case SQL_DIAG_DYNAMIC_FUNCTION:
            return text(diag.dynamic_function);
        case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
            db2lite_store(value, diag.dynamic_function_code);
            return SQL_SUCCESS;
        default:
            break;
    }
    if (number < 1) {
        return SQL_ERROR;
    }
    if (static_cast<std::size_t>(number) > diag.records.size()) {
        return SQL_NO_DATA;
    }
    const db2lite_diag_record& record = diag.records[static_cast<std::size_t>(number - 1)];
    switch (field) {
        case SQL_DIAG_SQLSTATE:
            return text(record.state);
        case SQL_DIAG_NATIVE:
            db2lite_store(value, static_cast<SQLINTEGER>(record.native));
            return SQL_SUCCESS;
        case SQL_DIAG_MESSAGE_TEXT:
            return text(record.message);
        case SQL_DIAG_CLASS_ORIGIN:
        case SQL_DIAG_SUBCLASS_ORIGIN:
            // Classes IM, HY and 01S... belong to ODBC; the rest to the SQL standard.
            return text(
                record.state.rfind("IM", 0) == 0 || record.state.rfind("HY", 0) == 0 ||
                        (field == SQL_DIAG_SUBCLASS_ORIGIN && record.state.rfind("01S", 0) == 0)
                    ? "ODBC 3.0"
                    : "ISO 9075");
        case SQL_DIAG_CONNECTION_NAME:
        case SQL_DIAG_SERVER_NAME:
            return text("db2lite");
        case SQL_DIAG_ROW_NUMBER:
            db2lite_store(value, record.row_number);
            return SQL_SUCCESS;
        case SQL_DIAG_COLUMN_NUMBER:
            db2lite_store(value, record.column_number);
            return SQL_SUCCESS;
        default:
            return SQL_ERROR;
    }
}

}  // extern "C"
