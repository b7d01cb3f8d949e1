// Inserts N rows (1,000,000 by default) of ten mixed columns two ways and prints both times:
// through unixODBC into db2lite in 100-row column-wise arrays with autocommit (what the DB2
// side does), and straight into SQLite with one prepared statement. db2lite should take at
// most twice the straight insert's time.
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/db2lite_database.h"

#include "bench_odbc.h"

namespace {

constexpr int batch = 100;

const char* const create_table =
    "CREATE TABLE FACTS (ID INTEGER NOT NULL, NAME VARGRAPHIC(40), AMOUNT DECIMAL(19, 4), "
    "QTY SMALLINT, BIG BIGINT, PRICE DOUBLE, CREATED TIMESTAMP, FLAG CHAR(1), "
    "CODE VARCHAR(20), DATA VARCHAR(16) FOR BIT DATA)";

// The values of row `i`, written by both inserts from the same numbers.
struct row_source {
    static int name(long i, char* out) { return std::sprintf(out, "Customer %ld", i); }
    static int amount(long i, char* out) {
        return std::sprintf(out, "%ld.%04ld", i * 12 / 10, (i * 2345) % 10000);
    }
    static int code(long i, char* out) { return std::sprintf(out, "C%08lX", i); }
    static SQL_TIMESTAMP_STRUCT created(long i) {
        SQL_TIMESTAMP_STRUCT ts{};
        ts.year = static_cast<SQLSMALLINT>(2000 + i % 20);
        ts.month = static_cast<SQLUSMALLINT>(1 + i % 12);
        ts.day = static_cast<SQLUSMALLINT>(1 + i % 28);
        ts.hour = static_cast<SQLUSMALLINT>(i % 24);
        ts.minute = static_cast<SQLUSMALLINT>(i % 60);
        ts.second = static_cast<SQLUSMALLINT>((i / 60) % 60);
        ts.fraction = static_cast<SQLUINTEGER>((i % 1000) * 1000000);
        return ts;
    }
};

void widen(const char* text, int length, char16_t* out) {
    for (int k = 0; k < length; ++k) {
        out[k] = static_cast<char16_t>(text[k]);
    }
    out[length] = 0;
}

double insert_through_db2lite(const std::string& file, long rows) {
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string connect = std::string("DRIVER=") + DB2LITE_DRIVER_PATH + ";DATABASE=" + file +
                          ";UID=bench;PWD=bench-password";
    bench_odbc_check(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                                      SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
                     SQL_HANDLE_DBC, dbc, "connect");
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    bench_odbc_check(
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(create_table)), SQL_NTS),
        SQL_HANDLE_STMT, stmt, "create");

    static SQLINTEGER id[batch];
    static char16_t name[batch][41];
    static char16_t amount[batch][22];
    static SQLSMALLINT qty[batch];
    static SQLBIGINT big[batch];
    static double price[batch];
    static SQL_TIMESTAMP_STRUCT created[batch];
    static char16_t flag[batch][2];
    static char16_t code[batch][21];
    static unsigned char data[batch][16];
    static SQLLEN nts[batch];
    static SQLLEN data_length[batch];
    for (int r = 0; r < batch; ++r) {
        nts[r] = SQL_NTS;
        data_length[r] = 8;
    }
    const auto start = std::chrono::steady_clock::now();
    bench_odbc_check(
        SQLPrepare(stmt,
                   reinterpret_cast<SQLCHAR*>(const_cast<char*>(
                       "INSERT INTO \"FACTS\"(\"ID\", \"NAME\", \"AMOUNT\", \"QTY\", \"BIG\", "
                       "\"PRICE\", \"CREATED\", \"FLAG\", \"CODE\", \"DATA\") VALUES (?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?)")),
                   SQL_NTS),
        SQL_HANDLE_STMT, stmt, "prepare");
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(batch), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN, 0);
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, id, 4, nullptr);
    SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, -96, 40, 0, name, sizeof name[0], nts);
    SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_DECIMAL, 19, 4, amount,
                     sizeof amount[0], nts);
    SQLBindParameter(stmt, 4, SQL_PARAM_INPUT, SQL_C_SSHORT, SQL_SMALLINT, 0, 0, qty, 2, nullptr);
    SQLBindParameter(stmt, 5, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, big, 8, nullptr);
    SQLBindParameter(stmt, 6, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, price, 8, nullptr);
    SQLBindParameter(stmt, 7, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 26, 6,
                     created, 16, nullptr);
    SQLBindParameter(stmt, 8, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_CHAR, 1, 0, flag, sizeof flag[0],
                     nts);
    SQLBindParameter(stmt, 9, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_VARCHAR, 20, 0, code,
                     sizeof code[0], nts);
    SQLBindParameter(stmt, 10, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, 16, 0, data, 16,
                     data_length);
    char text[64];
    for (long done = 0; done < rows; done += batch) {
        const int n = static_cast<int>(rows - done < batch ? rows - done : batch);
        for (int r = 0; r < n; ++r) {
            const long i = done + r;
            id[r] = static_cast<SQLINTEGER>(i);
            widen(text, row_source::name(i, text), name[r]);
            widen(text, row_source::amount(i, text), amount[r]);
            qty[r] = static_cast<SQLSMALLINT>(i % 1000);
            big[r] = i * 1000003;
            price[r] = static_cast<double>(i) * 0.5;
            created[r] = row_source::created(i);
            flag[r][0] = i % 2 == 0 ? u'Y' : u'N';
            flag[r][1] = 0;
            widen(text, row_source::code(i, text), code[r]);
            std::memcpy(data[r], &i, 8);
        }
        if (n != batch) {
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(n)), 0);
        }
        bench_odbc_check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, "insert");
    }
    const auto end = std::chrono::steady_clock::now();
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return std::chrono::duration<double>(end - start).count();
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

// The same rows in the same stored forms, bound straight to one SQLite statement;
// `commit_every` rows per transaction (0: one transaction for all).
double insert_into_sqlite(const std::string& file, long rows, long commit_every) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=NORMAL");
    exec(db,
         "CREATE TABLE FACTS (ID INTEGER NOT NULL, NAME TEXT, AMOUNT TEXT, QTY INTEGER, "
         "BIG INTEGER, PRICE REAL, CREATED TEXT, FLAG TEXT, CODE TEXT, DATA BLOB)");
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO FACTS VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert,
                       nullptr);
    exec(db, "BEGIN");
    char name[64];
    char amount[64];
    char code[64];
    char created[64];
    for (long i = 0; i < rows; ++i) {
        if (commit_every > 0 && i > 0 && i % commit_every == 0) {
            exec(db, "COMMIT");
            exec(db, "BEGIN");
        }
        const int name_length = row_source::name(i, name);
        const int amount_length = row_source::amount(i, amount);
        const int code_length = row_source::code(i, code);
        const SQL_TIMESTAMP_STRUCT ts = row_source::created(i);
        const int created_length =
            std::snprintf(created, sizeof created, "%04d-%02d-%02d %02d:%02d:%02d.%06u", ts.year,
                          ts.month, ts.day, ts.hour, ts.minute, ts.second,
                          static_cast<unsigned>(ts.fraction / 1000) % 1000000u);
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_bind_text(insert, 2, name, name_length, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, amount, amount_length, SQLITE_STATIC);
        sqlite3_bind_int(insert, 4, static_cast<int>(i % 1000));
        sqlite3_bind_int64(insert, 5, i * 1000003);
        sqlite3_bind_double(insert, 6, static_cast<double>(i) * 0.5);
        sqlite3_bind_text(insert, 7, created, created_length, SQLITE_STATIC);
        sqlite3_bind_text(insert, 8, i % 2 == 0 ? "Y" : "N", 1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 9, code, code_length, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 10, &i, 8, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
        sqlite3_reset(insert);
    }
    exec(db, "COMMIT");
    const auto end = std::chrono::steady_clock::now();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    char folder_template[] = "/tmp/db2lite-bench-XXXXXX";
    const std::string folder = mkdtemp(folder_template);
    try {
        const std::string database = folder + "/db2lite.db";
        db2lite_database::create(database, "bench", "bench-password", 1000);
        const double odbc = insert_through_db2lite(database, rows);
        const double straight = insert_into_sqlite(folder + "/straight.db", rows, 0);
        const double straight_commits = insert_into_sqlite(folder + "/commits.db", rows, batch);
        std::printf("rows: %ld, ten columns each\n", rows);
        std::printf(
            "db2lite through unixODBC, 100-row arrays, autocommit: %6.3f s (%8.0f rows/s)\n", odbc,
            rows / odbc);
        std::printf(
            "SQLite, one prepared statement, one transaction:      %6.3f s (%8.0f rows/s)\n",
            straight, rows / straight);
        std::printf(
            "SQLite, one prepared statement, commit per 100 rows:  %6.3f s (%8.0f rows/s)\n",
            straight_commits, rows / straight_commits);
        std::printf("db2lite speed relative to the one-transaction insert: %.2f (goal: >= 0.50)\n",
                    straight / odbc);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "db2lite_insert_bench: %s\n", e.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
