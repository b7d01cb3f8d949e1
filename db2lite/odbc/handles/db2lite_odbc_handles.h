// The driver's handles: environment, connection, statement.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/db2lite_connection.h"
#include "engine/errors/db2lite_error.h"
#include "engine/execution/db2lite_result.h"
#include "engine/execution/db2lite_statement.h"

// The three ODBC handles the driver hands out, each with its diagnostics. A handle is a
// pointer to one of these; the magic number tells a live handle of the right kind.

// DB2's CLI statement attribute for array execution: SQL_ATOMIC_YES runs the parameter rows
// as one unit (DB2's default), SQL_ATOMIC_NO row by row with a status for each.
constexpr SQLINTEGER db2lite_attr_paramopt_atomic = 1256;
constexpr SQLULEN db2lite_atomic_no = 0;
constexpr SQLULEN db2lite_atomic_yes = 1;
// DB2's CLI connection attributes that clients set: connect type (1 concurrent, 2
// coordinated transactions) and the current schema.
constexpr SQLINTEGER db2lite_attr_connecttype = 1255;
constexpr SQLINTEGER db2lite_attr_current_schema = 1254;

struct db2lite_diag_record {
    std::string state;
    std::int32_t native = 0;
    std::string message;
    SQLLEN row_number = SQL_NO_ROW_NUMBER;
    SQLINTEGER column_number = SQL_NO_COLUMN_NUMBER;
};

struct db2lite_diagnostics {
    std::vector<db2lite_diag_record> records;
    SQLRETURN return_code = SQL_SUCCESS;
    SQLLEN row_count = 0;
    std::string dynamic_function;
    SQLINTEGER dynamic_function_code = 0;

    void clear() {
        records.clear();
        return_code = SQL_SUCCESS;
        row_count = 0;
    }
    void add(const db2lite_error& error, SQLINTEGER column = SQL_NO_COLUMN_NUMBER);
};

struct db2lite_odbc_handle {
    explicit db2lite_odbc_handle(std::uint32_t magic_value) : magic(magic_value) {}
    std::uint32_t magic;
    db2lite_diagnostics diag;
};

struct db2lite_odbc_statement;

struct db2lite_odbc_environment : db2lite_odbc_handle {
    static constexpr std::uint32_t kind = 0x444C4531;
    db2lite_odbc_environment() : db2lite_odbc_handle(kind) {}
    SQLINTEGER odbc_version = SQL_OV_ODBC3;
};

struct db2lite_odbc_connection : db2lite_odbc_handle {
    static constexpr std::uint32_t kind = 0x444C4332;
    explicit db2lite_odbc_connection(db2lite_odbc_environment* env)
        : db2lite_odbc_handle(kind), environment(env) {}

    db2lite_odbc_environment* environment;
    std::recursive_mutex mutex;
    std::unique_ptr<db2lite_connection> engine;  // while connected
    std::vector<db2lite_odbc_statement*> statements;
    std::string data_source;
    std::string database;
    // Attributes, also those set before connecting.
    bool autocommit = true;
    SQLULEN connect_type = 1;
    SQLULEN txn_isolation = SQL_TXN_READ_COMMITTED;
    SQLULEN access_mode = SQL_MODE_READ_WRITE;
    SQLULEN login_timeout = 0;
    std::string initial_schema;
    // The simulated network's delay of one round trip (RoundTripDelay=).
    std::chrono::microseconds round_trip_delay{0};
};

struct db2lite_param_binding {
    bool bound = false;
    SQLSMALLINT io_type = SQL_PARAM_INPUT;
    SQLSMALLINT c_type = SQL_C_DEFAULT;
    SQLSMALLINT sql_type = SQL_VARCHAR;
    SQLULEN column_size = 0;
    SQLSMALLINT digits = 0;
    SQLPOINTER value = nullptr;
    SQLLEN buffer_length = 0;
    SQLLEN* indicator = nullptr;
};

struct db2lite_column_binding {
    bool bound = false;
    SQLSMALLINT c_type = SQL_C_DEFAULT;
    SQLPOINTER value = nullptr;
    SQLLEN buffer_length = 0;
    SQLLEN* indicator = nullptr;
};

// A value handed in with SQLPutData for one parameter of one row.
struct db2lite_pending_value {
    std::size_t row = 0;
    int parameter = 0;
    std::string bytes;
    bool is_null = false;
    bool supplied = false;
};

struct db2lite_odbc_statement : db2lite_odbc_handle {
    static constexpr std::uint32_t kind = 0x444C5333;
    explicit db2lite_odbc_statement(db2lite_odbc_connection* dbc)
        : db2lite_odbc_handle(kind), connection(dbc) {}

    db2lite_odbc_connection* connection;
    std::unique_ptr<db2lite_statement> prepared;
    std::vector<db2lite_result_column> described;  // before execution
    bool described_valid = false;
    std::unique_ptr<db2lite_result> result;
    SQLLEN row_count = -1;

    // Parameters.
    std::vector<db2lite_param_binding> params;
    SQLULEN paramset_size = 1;
    SQLULEN param_bind_type = SQL_PARAM_BIND_BY_COLUMN;
    SQLUSMALLINT* param_status = nullptr;
    SQLULEN* params_processed = nullptr;
    SQLUSMALLINT* param_operation = nullptr;
    SQLULEN* param_bind_offset = nullptr;
    bool atomic = true;

    // Data at execution: every value still to come, in row then parameter order.
    std::vector<db2lite_pending_value> pending;
    std::size_t pending_at = 0;
    bool need_data = false;
    bool pending_started = false;  // SQLParamData has named pending[pending_at]

    // Columns.
    std::vector<db2lite_column_binding> columns;
    SQLULEN row_array_size = 1;
    SQLULEN row_bind_type = SQL_BIND_BY_COLUMN;
    SQLUSMALLINT* row_status = nullptr;
    SQLULEN* rows_fetched = nullptr;
    SQLULEN* row_bind_offset = nullptr;
    SQLULEN max_rows = 0;
    SQLULEN query_timeout = 0;
    SQLULEN retrieve_data = SQL_RD_ON;
    SQLULEN metadata_id = SQL_FALSE;
    SQLULEN noscan = SQL_NOSCAN_OFF;
    SQLULEN max_length = 0;

    // The rows of the last fetch and the row SQLGetData reads (position, from 0).
    std::size_t rowset_rows = 0;
    std::size_t position = 0;
    bool has_row = false;
    std::uint64_t rows_read = 0;
    // Copies of unbound values of a fetched block, for SQLGetData after a block fetch.
    std::vector<std::vector<db2lite_owned_cell>> rowset_cells;
    // SQLGetData in pieces: the column being read, its converted value, what is left.
    int getdata_column = 0;
    std::string getdata_bytes;
    std::size_t getdata_offset = 0;
    bool getdata_fixed_done = false;

    // The engine's side of the connection; 08003 when the connection is closed.
    db2lite_connection& engine() const;
    void close_cursor();
    // Forgets the prepared statement and its cursor, before another statement takes over.
    void forget_prepared();
    void reset_getdata();
    void reset_parameters_state();
};

// Handle checks: the object, or null for a handle of another kind or a freed one.
db2lite_odbc_environment* db2lite_env_of(SQLHANDLE handle);
db2lite_odbc_connection* db2lite_dbc_of(SQLHANDLE handle);
db2lite_odbc_statement* db2lite_stmt_of(SQLHANDLE handle);
db2lite_odbc_handle* db2lite_handle_of(SQLSMALLINT type, SQLHANDLE handle);

void db2lite_free_statement(db2lite_odbc_statement* stmt);
// A statement handle the application frees (SQLFreeHandle, SQLFreeStmt with SQL_DROP):
// checked, then freed under its connection's lock.
SQLRETURN db2lite_drop_statement(SQLHSTMT handle);
