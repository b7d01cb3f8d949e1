// db2lite's raw array insert of the rows a conversion landed: reads a table into memory
// as column-wise arrays (outside the timing), creates a table of the same column types
// without keys or indexes, and times inserting the arrays back with one prepared INSERT,
// `array` rows per execution, autocommit, as a program that had its rows ready would, up to
// its disconnection: db2lite moves what the inserts logged into the database file as the
// connection closes, which the conversion pays too. The floor the whole run is measured
// against. Prints wall seconds, processor seconds and rows of the insert. With `keys`, the
// copy gets the primary key and the indexes of the table read, as the conversion made them,
// so that what they cost the database is on both sides.
//   db2lite_same_rows_bench DSN USER SCHEMA TABLE [ARRAY [keys]] (the password on standard
//   input)
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_odbc.h"

namespace {

constexpr SQLSMALLINT graphic = -95;
constexpr SQLSMALLINT vargraphic = -96;
constexpr SQLSMALLINT blob = -98;
constexpr SQLSMALLINT clob = -99;
constexpr SQLSMALLINT dbclob = -350;
// Large objects up to this travel in the array, as the conversion sends them.
constexpr SQLULEN inline_large = 255;

struct column {
    std::string name;
    SQLSMALLINT sql_type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT c_type = 0;
    SQLLEN element = 0;
    std::string ddl;
};

void choose_exchange(column& c) {
    const auto wide = [&](SQLULEN chars) {
        c.c_type = SQL_C_WCHAR;
        c.element = static_cast<SQLLEN>((chars + 1) * 2);
    };
    const std::string size = std::to_string(c.size);
    switch (c.sql_type) {
        case SQL_INTEGER:
            c.c_type = SQL_C_SLONG, c.element = 4, c.ddl = "INTEGER";
            break;
        case SQL_SMALLINT:
            c.c_type = SQL_C_SSHORT, c.element = 2, c.ddl = "SMALLINT";
            break;
        case SQL_BIGINT:
            c.c_type = SQL_C_SBIGINT, c.element = 8, c.ddl = "BIGINT";
            break;
        case SQL_DOUBLE:
        case SQL_FLOAT:
            c.c_type = SQL_C_DOUBLE, c.element = 8, c.ddl = "DOUBLE";
            break;
        case SQL_TYPE_TIMESTAMP:
            c.c_type = SQL_C_TYPE_TIMESTAMP, c.element = 16, c.ddl = "TIMESTAMP";
            break;
        case SQL_TYPE_DATE:
            c.c_type = SQL_C_TYPE_TIMESTAMP, c.element = 16, c.ddl = "DATE";
            break;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            wide(64);
            c.ddl = "DECIMAL(" + size + ", " + std::to_string(c.digits) + ")";
            break;
        case SQL_CHAR:
            wide(c.size), c.ddl = "CHAR(" + size + ")";
            break;
        case SQL_VARCHAR:
            wide(c.size), c.ddl = "VARCHAR(" + size + ")";
            break;
        case graphic:
        case SQL_WCHAR:
            wide(c.size), c.ddl = "GRAPHIC(" + size + ")";
            break;
        case vargraphic:
        case SQL_WVARCHAR:
            wide(c.size), c.ddl = "VARGRAPHIC(" + size + ")";
            break;
        case clob:
        case dbclob:
            wide(std::min(c.size, inline_large)), c.ddl = "CLOB(" + size + ")";
            break;
        case blob:
            c.c_type = SQL_C_BINARY, c.element = 512, c.ddl = "BLOB(" + size + ")";
            break;
        default:
            c.c_type = SQL_C_BINARY, c.element = static_cast<SQLLEN>(c.size);
            c.ddl = "VARCHAR(" + size + ") FOR BIT DATA";
            break;
    }
}

// The rows of `array` rows, column by column: values then indicators.
struct chunk {
    std::vector<std::vector<unsigned char>> values;
    std::vector<std::vector<SQLLEN>> indicators;
    SQLULEN rows = 0;
};

// Seconds of processor time this process has used, user and system.
double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The statements that give `copy` the primary key and the indexes of SCHEMA.TABLE, from the
// catalogue: COLNAMES is "+A-B" (each column with its direction), UNIQUERULE P, U or D.
std::vector<std::string> key_statements(SQLHDBC dbc, const std::string& schema,
                                        const std::string& table, const std::string& copy) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    const std::string query =
        "SELECT COLNAMES, UNIQUERULE FROM SYSCAT.INDEXES WHERE TABSCHEMA = '" + schema +
        "' AND TABNAME = '" + table + "' ORDER BY INDNAME";
    bench_odbc_check(SQLExecDirect(stmt, (SQLCHAR*)query.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt,
                     query);
    std::vector<std::string> statements;
    SQLCHAR names[1024] = {};
    SQLCHAR rule[2] = {};
    SQLLEN length = 0;
    int number = 0;
    while (SQLFetch(stmt) == SQL_SUCCESS) {
        SQLGetData(stmt, 1, SQL_C_CHAR, names, sizeof names, &length);
        SQLGetData(stmt, 2, SQL_C_CHAR, rule, sizeof rule, &length);
        std::string columns;
        const std::string text = reinterpret_cast<char*>(names);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t next = text.find_first_of("+-", at + 1);
            const std::string name = text.substr(at + 1, next - at - 1);
            columns +=
                (columns.empty() ? "\"" : ", \"") + name + "\"" + (text[at] == '-' ? " DESC" : "");
            at = next == std::string::npos ? text.size() : next;
        }
        if (rule[0] == 'P') {
            statements.push_back("ALTER TABLE " + copy + " ADD PRIMARY KEY (" + columns + ")");
        } else {
            statements.push_back(
                std::string(rule[0] == 'U' ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + schema +
                ".\"RAW_IX" + std::to_string(++number) + "\" ON " + copy + " (" + columns + ")");
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return statements;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s DSN USER SCHEMA TABLE [ARRAY [keys]] < password\n",
                     argv[0]);
        return 2;
    }
    const std::string dsn = argv[1], user = argv[2], schema = argv[3], table = argv[4];
    const SQLULEN array = argc > 5 ? std::strtoul(argv[5], nullptr, 10) : 100;
    const bool keys = argc > 6 && std::string(argv[6]) == "keys";
    std::string password;
    std::getline(std::cin, password);
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    try {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        const auto connect = [&] {
            bench_odbc_check(SQLConnect(dbc, (SQLCHAR*)dsn.c_str(), SQL_NTS, (SQLCHAR*)user.c_str(),
                                        SQL_NTS, (SQLCHAR*)password.c_str(), SQL_NTS),
                             SQL_HANDLE_DBC, dbc, "connect");
        };
        connect();
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        const std::string source = schema + ".\"" + table + "\"";
        bench_odbc_check(
            SQLExecDirect(stmt, (SQLCHAR*)("SELECT * FROM " + source).c_str(), SQL_NTS),
            SQL_HANDLE_STMT, stmt, "select");
        SQLSMALLINT count = 0;
        SQLNumResultCols(stmt, &count);
        std::vector<column> columns(static_cast<std::size_t>(count));
        for (SQLUSMALLINT i = 0; i < count; ++i) {
            SQLCHAR name[256] = {};
            SQLSMALLINT name_length = 0, nullable = 0;
            column& c = columns[i];
            bench_odbc_check(SQLDescribeCol(stmt, i + 1, name, sizeof name, &name_length,
                                            &c.sql_type, &c.size, &c.digits, &nullable),
                             SQL_HANDLE_STMT, stmt, "describe");
            c.name = reinterpret_cast<char*>(name);
            choose_exchange(c);
            if (nullable == SQL_NO_NULLS) {
                c.ddl += " NOT NULL";
            }
        }
        // Read every row into arrays, outside the timing.
        SQLULEN fetched = 0;
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(array), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        std::vector<chunk> chunks;
        std::size_t rows = 0;
        for (;;) {
            chunk next;
            for (const column& c : columns) {
                next.values.emplace_back(array * static_cast<SQLULEN>(c.element));
                next.indicators.emplace_back(array);
            }
            for (SQLUSMALLINT i = 0; i < count; ++i) {
                bench_odbc_check(SQLBindCol(stmt, i + 1, columns[i].c_type, next.values[i].data(),
                                            columns[i].element, next.indicators[i].data()),
                                 SQL_HANDLE_STMT, stmt, "bind");
            }
            const SQLRETURN rc = SQLFetch(stmt);
            if (rc == SQL_NO_DATA || fetched == 0) {
                break;
            }
            bench_odbc_check(rc, SQL_HANDLE_STMT, stmt, "fetch");
            next.rows = fetched;
            rows += fetched;
            chunks.push_back(std::move(next));
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);

        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        const std::string copy = schema + ".\"RAW_" + table + "\"";
        std::string create = "CREATE TABLE " + copy + " (";
        std::string insert = "INSERT INTO " + copy + " VALUES (";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            create += (i ? ", \"" : "\"") + columns[i].name + "\" " + columns[i].ddl;
            insert += i ? ", ?" : "?";
        }
        SQLExecDirect(stmt, (SQLCHAR*)("DROP TABLE " + copy).c_str(), SQL_NTS);
        bench_odbc_check(SQLExecDirect(stmt, (SQLCHAR*)(create + ")").c_str(), SQL_NTS),
                         SQL_HANDLE_STMT, stmt, "create");
        if (keys) {
            for (const std::string& ddl : key_statements(dbc, schema, table, copy)) {
                bench_odbc_check(SQLExecDirect(stmt, (SQLCHAR*)ddl.c_str(), SQL_NTS),
                                 SQL_HANDLE_STMT, stmt, ddl);
            }
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_seconds();
        bench_odbc_check(SQLPrepare(stmt, (SQLCHAR*)(insert + ")").c_str(), SQL_NTS),
                         SQL_HANDLE_STMT, stmt, "prepare");
        SQLULEN size = 0;
        for (const chunk& rows_of : chunks) {
            if (rows_of.rows != size) {
                size = rows_of.rows;
                SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(size), 0);
            }
            for (SQLUSMALLINT i = 0; i < count; ++i) {
                const column& c = columns[i];
                bench_odbc_check(
                    SQLBindParameter(stmt, i + 1, SQL_PARAM_INPUT, c.c_type, c.sql_type, c.size,
                                     c.digits, const_cast<unsigned char*>(rows_of.values[i].data()),
                                     c.element, const_cast<SQLLEN*>(rows_of.indicators[i].data())),
                    SQL_HANDLE_STMT, stmt, "bind parameter");
            }
            bench_odbc_check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, "insert");
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Wall time, processor time, rows.
        std::printf("%.3f %.3f %zu\n", seconds, cpu_seconds() - cpu_start, rows);
        connect();
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        SQLExecDirect(stmt, (SQLCHAR*)("DROP TABLE " + copy).c_str(), SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "db2lite_same_rows_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
