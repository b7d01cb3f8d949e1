// Parameters before execution: SQLBindParameter keeps the application's buffers,
// SQLNumParams and SQLDescribeParam tell what the prepared statement expects.
#include "odbc/convert/db2lite_odbc_binding.h"
#include "odbc/convert/db2lite_odbc_types.h"
#include "odbc/handles/db2lite_odbc_call.h"
#include "odbc/statement/db2lite_odbc_parameters.h"

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLNumParams(SQLHSTMT handle, SQLSMALLINT* count) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        if (!stmt.prepared) {
            throw db2lite_msg::function_sequence_error();
        }
        if (count != nullptr) {
            *count = static_cast<SQLSMALLINT>(stmt.prepared->parameter_count());
        }
        return SQL_SUCCESS;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLBindParameter(SQLHSTMT handle, SQLUSMALLINT number,
                                                  SQLSMALLINT io_type, SQLSMALLINT c_type,
                                                  SQLSMALLINT sql_type, SQLULEN column_size,
                                                  SQLSMALLINT digits, SQLPOINTER value,
                                                  SQLLEN buffer_length, SQLLEN* indicator) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        if (number < 1) {
            throw db2lite_msg::invalid_parameter_number();
        }
        if (io_type != SQL_PARAM_INPUT) {
            throw db2lite_msg::driver_not_capable();
        }
        if (c_type == SQL_C_DEFAULT) {
            c_type = db2lite_odbc_params::default_c_type_for(sql_type);
        }
        if (!db2lite_odbc_binding::is_supported_c_type(c_type)) {
            throw db2lite_msg::program_type_out_of_range();
        }
        if (buffer_length < 0) {
            throw db2lite_msg::invalid_string_length();
        }
        if (stmt.params.size() < number) {
            stmt.params.resize(number);
        }
        db2lite_param_binding& b = stmt.params[number - 1];
        b.bound = true;
        b.io_type = io_type;
        b.c_type = c_type;
        b.sql_type = sql_type;
        b.column_size = column_size;
        b.digits = digits;
        b.value = value;
        b.buffer_length = buffer_length;
        b.indicator = indicator;
        return SQL_SUCCESS;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT handle, SQLUSMALLINT number,
                                                  SQLSMALLINT* sql_type, SQLULEN* size,
                                                  SQLSMALLINT* digits, SQLSMALLINT* nullable) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        if (!stmt.prepared) {
            throw db2lite_msg::function_sequence_error();
        }
        if (number < 1 || number > stmt.prepared->parameter_count()) {
            throw db2lite_msg::invalid_parameter_number();
        }
        const auto type = stmt.prepared->parameter_type(number - 1);
        db2lite_type described;
        described.kind = db2lite_kind::varchar;
        described.length = 32672;
        if (type) {
            described = *type;
        }
        if (sql_type != nullptr) {
            *sql_type = db2lite_odbc_types::odbc_type(described);
        }
        if (size != nullptr) {
            *size = static_cast<SQLULEN>(db2lite_odbc_types::column_size(described));
        }
        if (digits != nullptr) {
            *digits = db2lite_odbc_types::decimal_digits(described).value_or(0);
        }
        if (nullable != nullptr) {
            *nullable = SQL_NULLABLE_UNKNOWN;
        }
        return SQL_SUCCESS;
    });
}

}  // extern "C"
