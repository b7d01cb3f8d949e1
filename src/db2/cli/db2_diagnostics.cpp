#include "db2/cli/db2_diagnostics.h"

#include "db2/cli/db2_exception.h"

#include "tk/text/tk_code_page.h"
#include "tk/text/tk_wformat.h"
#include "tk/tk_trace_log.h"

namespace {

// SQLGetDiagRecW's message buffer, in characters.
constexpr SQLSMALLINT message_capacity = 1025;

void trace_record(const db2_diag_record& record) {
    if (!tk_trace_log::passes(2)) {
        return;
    }
    const std::u16string text =
        tk_wformat(u"ODBC error. SQLState: %s Message: %s  Native Error: %ld", record.state.c_str(),
                   record.message.c_str(), static_cast<long>(record.native_error));
    TK_WTRACE(2, u"db2_engine::check_err. %s", text.c_str());
}

}  // namespace

std::vector<db2_diag_record> db2_read_diagnostics(SQLSMALLINT handle_type, SQLHANDLE handle,
                                                  bool with_row_numbers) {
    std::vector<db2_diag_record> records;
    for (SQLSMALLINT number = 1;; ++number) {
        SQLWCHAR state[6] = {};
        SQLWCHAR message[message_capacity] = {};
        SQLINTEGER native_error = 0;
        SQLSMALLINT length = 0;
        // A message longer than the buffer comes back cut, with success-with-info: it is
        // still a record worth showing.
        const SQLRETURN code = SQLGetDiagRecW(handle_type, handle, number, state, &native_error,
                                              message, message_capacity, &length);
        if (!SQL_SUCCEEDED(code)) {
            break;
        }
        db2_diag_record record;
        record.state.assign(db2_u16(state));
        record.native_error = native_error;
        record.message.assign(db2_u16(message));
        if (with_row_numbers && handle_type == SQL_HANDLE_STMT) {
            SQLLEN row = 0;
            if (SQL_SUCCEEDED(SQLGetDiagFieldW(handle_type, handle, number, SQL_DIAG_ROW_NUMBER,
                                               &row, SQL_IS_INTEGER, nullptr)) &&
                row > 0) {
                record.row_number = row;
            }
        }
        trace_record(record);
        records.push_back(std::move(record));
    }
    return records;
}

SQLRETURN db2_check_err(SQLRETURN code, SQLSMALLINT handle_type, SQLHANDLE handle) {
    if (code == SQL_SUCCESS) {
        return code;
    }
    const std::vector<db2_diag_record> records = db2_read_diagnostics(handle_type, handle);
    std::string text;
    for (const db2_diag_record& record : records) {
        text += db2_diag_text(record);
    }
    throw db2_exception(std::move(text), db2_error_state(records));
}

std::string db2_error_state(const std::vector<db2_diag_record>& records) {
    // Warnings (class 01) may come before the error that made the call fail.
    for (const db2_diag_record& record : records) {
        if (!record.state.starts_with(u"01")) {
            return tk_wide_to_ansi(record.state);
        }
    }
    return records.empty() ? std::string() : tk_wide_to_ansi(records.front().state);
}

std::string db2_diag_text(const db2_diag_record& record) {
    if (record.native_error == db2_native_no_server) {
        return "Cannot connect to DB2 server. Check to verify that DB2 server is launched and "
               "allows connection.";
    }
    if (record.native_error == db2_native_bad_credentials) {
        return "Incorrect username or password";
    }
    std::string message = tk_wide_to_ansi(record.message);
    const std::size_t code = message.find(" SQL");
    const std::size_t blank = code == std::string::npos ? code : message.find(' ', code + 4);
    const std::size_t state = message.find("SQLSTATE");
    if (code == std::string::npos || blank == std::string::npos || state == std::string::npos ||
        state < blank) {
        return message;
    }
    return message.substr(blank, state - blank);
}
