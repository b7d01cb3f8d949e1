// SQLGetInfoW: what the driver and the database it speaks for can do.
#include "odbc/handles/db2lite_odbc_answer.h"
#include "odbc/handles/db2lite_odbc_call.h"
#include "odbc/handles/db2lite_odbc_strings.h"

namespace {

struct info_answer {
    enum class kind_t { text, small, integer } kind = kind_t::integer;
    std::string text;
    SQLUINTEGER number = 0;
};

info_answer text(std::string value) {
    return {info_answer::kind_t::text, std::move(value), 0};
}
info_answer small(SQLUSMALLINT value) {
    return {info_answer::kind_t::small, {}, value};
}
info_answer integer(SQLUINTEGER value) {
    return {info_answer::kind_t::integer, {}, value};
}

info_answer answer(const db2lite_odbc_connection& dbc, SQLUSMALLINT type) {
    switch (type) {
        // Names and versions.
        case SQL_DRIVER_NAME:
            return text("libdb2lite.so");
        case SQL_DRIVER_VER:
            return text("01.00.0000");
        case SQL_DRIVER_ODBC_VER:
            return text("03.51");
        case SQL_DBMS_NAME:
            // DB2 for Linux names itself so; clients that adapt their SQL to the database
            // must take db2lite for DB2.
            return text("DB2/LINUXX8664");
        case SQL_DBMS_VER:
            return text("01.00.0000");
        case SQL_DATA_SOURCE_NAME:
            return text(dbc.data_source);
        case SQL_DATABASE_NAME:
            return text(dbc.data_source);
        case SQL_SERVER_NAME:
            return text("db2lite");
        case SQL_USER_NAME:
            return text(dbc.engine ? dbc.engine->user() : std::string());
        case SQL_XOPEN_CLI_YEAR:
            return text("1995");
        // SQL text.
        case SQL_IDENTIFIER_QUOTE_CHAR:
            return text("\"");
        case SQL_SEARCH_PATTERN_ESCAPE:
            return text("\\");
        case SQL_CATALOG_NAME_SEPARATOR:
            return text(".");
        case SQL_CATALOG_TERM:
            return text("");
        case SQL_SCHEMA_TERM:
            return text("schema");
        case SQL_TABLE_TERM:
            return text("table");
        case SQL_PROCEDURE_TERM:
            return text("stored procedure");
        case SQL_SPECIAL_CHARACTERS:
            return text("@#$");
        case SQL_KEYWORDS:
            return text("");
        case SQL_CATALOG_NAME:
        case SQL_ACCESSIBLE_TABLES:
        case SQL_ACCESSIBLE_PROCEDURES:
        case SQL_DATA_SOURCE_READ_ONLY:
        case SQL_MULT_RESULT_SETS:
        case SQL_NEED_LONG_DATA_LEN:
        case SQL_ORDER_BY_COLUMNS_IN_SELECT:
        case SQL_PROCEDURES:
        case SQL_ROW_UPDATES:
        case SQL_INTEGRITY:
        case SQL_MAX_ROW_SIZE_INCLUDES_LONG:
            return text("N");
        case SQL_COLUMN_ALIAS:
        case SQL_EXPRESSIONS_IN_ORDERBY:
        case SQL_LIKE_ESCAPE_CLAUSE:
        case SQL_MULTIPLE_ACTIVE_TXN:
        case SQL_OUTER_JOINS:
        case SQL_DESCRIBE_PARAMETER:
            return text("Y");
        case SQL_COLLATION_SEQ:
            return text("UTF-8");
        // Limits.
        case SQL_MAX_DRIVER_CONNECTIONS:
        case SQL_MAX_CONCURRENT_ACTIVITIES:
        case SQL_MAX_CATALOG_NAME_LEN:
        case SQL_MAX_COLUMNS_IN_ORDER_BY:
        case SQL_MAX_COLUMNS_IN_GROUP_BY:
        case SQL_MAX_TABLES_IN_SELECT:
            return small(0);
        case SQL_MAX_COLUMN_NAME_LEN:
        case SQL_MAX_SCHEMA_NAME_LEN:
        case SQL_MAX_TABLE_NAME_LEN:
        case SQL_MAX_CURSOR_NAME_LEN:
        case SQL_MAX_IDENTIFIER_LEN:
        case SQL_MAX_USER_NAME_LEN:
        case SQL_MAX_PROCEDURE_NAME_LEN:
            return small(128);
        case SQL_MAX_COLUMNS_IN_TABLE:
        case SQL_MAX_COLUMNS_IN_SELECT:
            return small(1012);
        case SQL_MAX_COLUMNS_IN_INDEX:
            return small(64);
        case SQL_MAX_CHAR_LITERAL_LEN:
        case SQL_MAX_BINARY_LITERAL_LEN:
            return integer(32672);
        case SQL_MAX_STATEMENT_LEN:
        case SQL_MAX_INDEX_SIZE:
        case SQL_MAX_ROW_SIZE:
        case SQL_MAX_ASYNC_CONCURRENT_STATEMENTS:
            return integer(0);
        // Behaviour.
        case SQL_TXN_CAPABLE:
            return small(SQL_TC_ALL);
        case SQL_CURSOR_COMMIT_BEHAVIOR:
        case SQL_CURSOR_ROLLBACK_BEHAVIOR:
            return small(SQL_CB_PRESERVE);
        case SQL_IDENTIFIER_CASE:
            return small(SQL_IC_UPPER);
        case SQL_QUOTED_IDENTIFIER_CASE:
            return small(SQL_IC_SENSITIVE);
        case SQL_NULL_COLLATION:
            return small(SQL_NC_HIGH);
        case SQL_GROUP_BY:
            return small(SQL_GB_GROUP_BY_CONTAINS_SELECT);
        case SQL_CONCAT_NULL_BEHAVIOR:
            return small(SQL_CB_NULL);
        case SQL_CORRELATION_NAME:
            return small(SQL_CN_ANY);
        case SQL_NON_NULLABLE_COLUMNS:
            return small(SQL_NNC_NON_NULL);
        case SQL_FILE_USAGE:
            return small(SQL_FILE_NOT_SUPPORTED);
        case SQL_DEFAULT_TXN_ISOLATION:
            return integer(SQL_TXN_SERIALIZABLE);
        case SQL_TXN_ISOLATION_OPTION:
            return integer(SQL_TXN_READ_UNCOMMITTED | SQL_TXN_READ_COMMITTED |
                           SQL_TXN_REPEATABLE_READ | SQL_TXN_SERIALIZABLE);
        case SQL_GETDATA_EXTENSIONS:
            return integer(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BLOCK | SQL_GD_BOUND);
        case SQL_SCROLL_OPTIONS:
            return integer(SQL_SO_FORWARD_ONLY);
        case SQL_PARAM_ARRAY_ROW_COUNTS:
            return integer(SQL_PARC_BATCH);
        case SQL_PARAM_ARRAY_SELECTS:
            return integer(SQL_PAS_NO_SELECT);
        case SQL_CURSOR_SENSITIVITY:
            return integer(SQL_INSENSITIVE);
        case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1:
            return integer(SQL_CA1_NEXT | SQL_CA1_POS_POSITION);
        case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2:
            return integer(SQL_CA2_READ_ONLY_CONCURRENCY | SQL_CA2_MAX_ROWS_SELECT);
        case SQL_POS_OPERATIONS:
            return integer(SQL_POS_POSITION);
        case SQL_ODBC_INTERFACE_CONFORMANCE:
            return integer(SQL_OIC_CORE);
        case SQL_SQL_CONFORMANCE:
            return integer(SQL_SC_SQL92_ENTRY);
        case SQL_ASYNC_MODE:
            return integer(SQL_AM_NONE);
        case SQL_OJ_CAPABILITIES:
            return integer(SQL_OJ_LEFT | SQL_OJ_NESTED | SQL_OJ_NOT_ORDERED | SQL_OJ_INNER |
                           SQL_OJ_ALL_COMPARISON_OPS);
        case SQL_SCHEMA_USAGE:
            return integer(SQL_SU_DML_STATEMENTS | SQL_SU_TABLE_DEFINITION |
                           SQL_SU_INDEX_DEFINITION);
        case SQL_AGGREGATE_FUNCTIONS:
            return integer(SQL_AF_ALL | SQL_AF_AVG | SQL_AF_COUNT | SQL_AF_DISTINCT | SQL_AF_MAX |
                           SQL_AF_MIN | SQL_AF_SUM);
        case SQL_STATIC_CURSOR_ATTRIBUTES1:
        case SQL_STATIC_CURSOR_ATTRIBUTES2:
        case SQL_KEYSET_CURSOR_ATTRIBUTES1:
        case SQL_KEYSET_CURSOR_ATTRIBUTES2:
        case SQL_DYNAMIC_CURSOR_ATTRIBUTES1:
        case SQL_DYNAMIC_CURSOR_ATTRIBUTES2:
        case SQL_BATCH_SUPPORT:
        case SQL_BATCH_ROW_COUNT:
        case SQL_BOOKMARK_PERSISTENCE:
        case SQL_STATIC_SENSITIVITY:
        case SQL_LOCK_TYPES:
        case SQL_CATALOG_USAGE:
        case SQL_DATETIME_LITERALS:
        case SQL_INFO_SCHEMA_VIEWS:
        case SQL_ALTER_TABLE:
        case SQL_STRING_FUNCTIONS:
        case SQL_NUMERIC_FUNCTIONS:
        case SQL_TIMEDATE_FUNCTIONS:
        case SQL_SYSTEM_FUNCTIONS:
        case SQL_CONVERT_FUNCTIONS:
        case SQL_TIMEDATE_ADD_INTERVALS:
        case SQL_TIMEDATE_DIFF_INTERVALS:
        case SQL_DROP_TABLE:
        case SQL_DROP_SCHEMA:
        case SQL_DROP_VIEW:
        case SQL_CREATE_TABLE:
        case SQL_CREATE_SCHEMA:
        case SQL_CREATE_VIEW:
        case SQL_INDEX_KEYWORDS:
        case SQL_SQL92_PREDICATES:
        case SQL_SQL92_RELATIONAL_JOIN_OPERATORS:
        case SQL_SQL92_VALUE_EXPRESSIONS:
        case SQL_SQL92_STRING_FUNCTIONS:
        case SQL_SQL92_NUMERIC_VALUE_FUNCTIONS:
        case SQL_SQL92_DATETIME_FUNCTIONS:
        case SQL_SUBQUERIES:
        case SQL_UNION:
        case SQL_DTC_TRANSITION_COST:
            return integer(0);
        default:
            break;
    }
    if (type >= SQL_CONVERT_BIGINT && type <= SQL_CONVERT_VARCHAR) {
        return integer(0);
    }
    throw db2lite_msg::cli(152, "HY096", "Information type out of range.");
}

}  // namespace

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLGetInfoW(SQLHDBC handle, SQLUSMALLINT type, SQLPOINTER value,
                                             SQLSMALLINT capacity, SQLSMALLINT* length) {
    return db2lite_connection_call(handle, [&](db2lite_odbc_connection& dbc) -> SQLRETURN {
        const info_answer a = answer(dbc, type);
        switch (a.kind) {
            case info_answer::kind_t::text: {
                SQLLEN bytes = 0;
                db2lite_odbc_text::to_wide_bytes(a.text, value, capacity, &bytes, dbc.diag);
                if (length != nullptr) {
                    *length = static_cast<SQLSMALLINT>(bytes);
                }
                return db2lite_success(dbc);
            }
            case info_answer::kind_t::small:
                return db2lite_answer(value, length, static_cast<SQLUSMALLINT>(a.number));
            case info_answer::kind_t::integer:
                return db2lite_answer(value, length, a.number);
        }
        return SQL_SUCCESS;
    });
}

}  // extern "C"
