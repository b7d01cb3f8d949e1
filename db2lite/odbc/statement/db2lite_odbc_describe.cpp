// Describing result columns: SQLNumResultCols, SQLDescribeColW, SQLColAttributeW.
#include <cstring>

#include "odbc/convert/db2lite_odbc_types.h"
#include "odbc/handles/db2lite_odbc_call.h"
#include "odbc/handles/db2lite_odbc_strings.h"

namespace {

// The result columns: of the open cursor, or those the prepared statement will return.
const std::vector<db2lite_result_column>& columns_of(db2lite_odbc_statement& stmt) {
    if (stmt.result) {
        return stmt.result->columns();
    }
    if (!stmt.prepared) {
        throw db2lite_msg::function_sequence_error();
    }
    if (!stmt.described_valid) {
        stmt.described = stmt.prepared->describe();
        stmt.described_valid = true;
    }
    return stmt.described;
}

const db2lite_result_column& column_of(db2lite_odbc_statement& stmt, SQLUSMALLINT number) {
    const auto& columns = columns_of(stmt);
    if (number < 1 || number > columns.size()) {
        throw db2lite_msg::invalid_column_number();
    }
    return columns[number - 1];
}

}  // namespace

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT handle, SQLSMALLINT* count) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        const std::size_t n = stmt.result || (stmt.prepared && stmt.prepared->is_query())
                                  ? columns_of(stmt).size()
                                  : 0;
        if (count != nullptr) {
            *count = static_cast<SQLSMALLINT>(n);
        }
        return SQL_SUCCESS;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT handle, SQLUSMALLINT number,
                                                 SQLWCHAR* name, SQLSMALLINT capacity,
                                                 SQLSMALLINT* name_length, SQLSMALLINT* sql_type,
                                                 SQLULEN* size, SQLSMALLINT* digits,
                                                 SQLSMALLINT* nullable) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        const db2lite_result_column& c = column_of(stmt, number);
        db2lite_odbc_text::to_wide_chars(c.name, name, capacity, name_length, stmt.diag);
        if (sql_type != nullptr) {
            *sql_type = db2lite_odbc_types::odbc_type(c.type);
        }
        if (size != nullptr) {
            *size = static_cast<SQLULEN>(db2lite_odbc_types::column_size(c.type));
        }
        if (digits != nullptr) {
            *digits = db2lite_odbc_types::decimal_digits(c.type).value_or(0);
        }
        if (nullable != nullptr) {
            *nullable = static_cast<SQLSMALLINT>(c.nullable);
        }
        return db2lite_success(stmt);
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT handle, SQLUSMALLINT number,
                                                  SQLUSMALLINT field, SQLPOINTER text,
                                                  SQLSMALLINT capacity, SQLSMALLINT* length,
                                                  SQLLEN* numeric) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT) {
            if (numeric != nullptr) {
                *numeric = static_cast<SQLLEN>(columns_of(stmt).size());
            }
            return SQL_SUCCESS;
        }
        const db2lite_result_column& c = column_of(stmt, number);
        auto string_value = [&](std::string_view s) {
            SQLLEN bytes = 0;
            db2lite_odbc_text::to_wide_bytes(s, text, capacity, &bytes, stmt.diag);
            if (length != nullptr) {
                *length = static_cast<SQLSMALLINT>(bytes);
            }
            return db2lite_success(stmt);
        };
        auto number_value = [&](SQLLEN v) {
            if (numeric != nullptr) {
                *numeric = v;
            }
            return SQL_SUCCESS;
        };
        const db2lite_type& t = c.type;
        switch (field) {
            case SQL_DESC_NAME:
            case SQL_DESC_LABEL:
            case SQL_COLUMN_NAME:
                return string_value(c.name);
            case SQL_DESC_BASE_COLUMN_NAME:
                return string_value(c.base_column_name);
            case SQL_DESC_TABLE_NAME:
            case SQL_DESC_BASE_TABLE_NAME:
                return string_value(c.table_name);
            case SQL_DESC_SCHEMA_NAME:
                return string_value(c.schema_name);
            case SQL_DESC_CATALOG_NAME:
                return string_value("");
            case SQL_DESC_TYPE_NAME:
                return string_value(db2lite_odbc_types::odbc_type_name(t));
            case SQL_DESC_LITERAL_PREFIX:
            case SQL_DESC_LITERAL_SUFFIX:
                if (db2lite_types::is_character(t) || db2lite_types::is_datetime(t)) {
                    return string_value("'");
                }
                if (db2lite_types::is_binary(t)) {
                    return string_value(field == SQL_DESC_LITERAL_PREFIX ? "X'" : "'");
                }
                return string_value("");
            case SQL_DESC_LOCAL_TYPE_NAME:
                return string_value("");
            case SQL_DESC_TYPE:
            case SQL_DESC_CONCISE_TYPE: {
                const SQLSMALLINT concise = db2lite_odbc_types::odbc_type(t);
                const bool verbose = field == SQL_DESC_TYPE && db2lite_types::is_datetime(t);
                return number_value(verbose ? SQL_DATETIME : concise);
            }
            case SQL_DESC_DATETIME_INTERVAL_CODE:
                return number_value(db2lite_odbc_types::datetime_subcode(t));
            case SQL_DESC_AUTO_UNIQUE_VALUE:
                return number_value(c.identity ? SQL_TRUE : SQL_FALSE);
            case SQL_DESC_PRECISION:
            case SQL_COLUMN_PRECISION:
                return number_value(static_cast<SQLLEN>(db2lite_odbc_types::precision(t)));
            case SQL_DESC_SCALE:
            case SQL_COLUMN_SCALE:
                return number_value(db2lite_odbc_types::decimal_digits(t).value_or(0));
            case SQL_DESC_LENGTH:
            case SQL_COLUMN_LENGTH:
                return number_value(static_cast<SQLLEN>(db2lite_odbc_types::column_size(t)));
            case SQL_DESC_OCTET_LENGTH:
                return number_value(static_cast<SQLLEN>(db2lite_odbc_types::buffer_length(t)));
            case SQL_DESC_DISPLAY_SIZE:
                return number_value(static_cast<SQLLEN>(db2lite_odbc_types::display_size(t)));
            case SQL_DESC_NULLABLE:
            case SQL_COLUMN_NULLABLE:
                return number_value(c.nullable);
            case SQL_DESC_NUM_PREC_RADIX:
                return number_value(db2lite_odbc_types::precision_radix(t).value_or(0));
            case SQL_DESC_UNSIGNED:
                return number_value(db2lite_types::is_numeric(t) ? SQL_FALSE : SQL_TRUE);
            case SQL_DESC_FIXED_PREC_SCALE:
                return number_value(SQL_FALSE);
            case SQL_DESC_CASE_SENSITIVE:
                return number_value(db2lite_types::is_character(t) ? SQL_TRUE : SQL_FALSE);
            case SQL_DESC_SEARCHABLE:
                return number_value(db2lite_types::is_lob(t) ? SQL_PRED_CHAR : SQL_PRED_SEARCHABLE);
            case SQL_DESC_UPDATABLE:
                return number_value(SQL_ATTR_READWRITE_UNKNOWN);
            case SQL_DESC_UNNAMED:
                return number_value(c.name.empty() ? SQL_UNNAMED : SQL_NAMED);
            default:
                throw db2lite_msg::cli(151, "HY091", "Descriptor type out of range.");
        }
    });
}

}  // extern "C"
