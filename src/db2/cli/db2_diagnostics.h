#pragma once

#include <string>
#include <vector>

#include "db2/cli/db2_cli.h"

// One diagnostic record of a failed CLI call.
struct db2_diag_record {
    std::u16string state;
    SQLINTEGER native_error = 0;
    std::u16string message;
    // The 1-based row of a parameter array the record belongs to, or 0 when it names none.
    SQLLEN row_number = 0;
};

// Every diagnostic record of the handle, in order. Row numbers are asked only of statement
// handles and only when wanted.
std::vector<db2_diag_record> db2_read_diagnostics(SQLSMALLINT handle_type, SQLHANDLE handle,
                                                  bool with_row_numbers = false);

// The one place where CLI return codes become errors: returns a zero code; otherwise raises
// db2_exception with the texts of the handle's diagnostic records joined. Every CLI call of
// the DB2 side passes its return code through it, with the handle the call was made on.
SQLRETURN db2_check_err(SQLRETURN code, SQLSMALLINT handle_type, SQLHANDLE handle);

// The SQLSTATE of the error the records tell of: the first that is not a warning.
std::string db2_error_state(const std::vector<db2_diag_record>& records);

// The text a user sees for one record: a fixed text for the native codes that have one,
// otherwise the server's message from the blank after its message code up to "SQLSTATE",
// or the whole message when it does not have that shape.
std::string db2_diag_text(const db2_diag_record& record);
