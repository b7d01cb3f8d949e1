// Parameterised INSERTs as the DB2 side runs them: one prepared statement, column-wise
// arrays of 100 rows, large objects sent at execution, atomic or row-by-row arrays.
#include <cstring>

#include "db2lite_test_session.h"

namespace {

using namespace db2lite_client;

constexpr int rows_per_batch = 100;

// Column-wise buffers of one batch of the test table
// (ID INTEGER, TX VARGRAPHIC(20), S SMALLINT, B BIGINT, D DOUBLE, TS TIMESTAMP,
//  BIN VARCHAR(10) FOR BIT DATA, DEC DECIMAL(19, 4), MEMO CLOB, OLE BLOB).
struct batch {
    SQLINTEGER id[rows_per_batch];
    SQLLEN id_ind[rows_per_batch];
    char16_t tx[rows_per_batch][21];
    SQLLEN tx_ind[rows_per_batch];
    SQLSMALLINT s[rows_per_batch];
    SQLLEN s_ind[rows_per_batch];
    SQLBIGINT b[rows_per_batch];
    SQLLEN b_ind[rows_per_batch];
    double d[rows_per_batch];
    SQLLEN d_ind[rows_per_batch];
    SQL_TIMESTAMP_STRUCT ts[rows_per_batch];
    SQLLEN ts_ind[rows_per_batch];
    unsigned char bin[rows_per_batch][10];
    SQLLEN bin_ind[rows_per_batch];
    char16_t dec[rows_per_batch][22];
    SQLLEN dec_ind[rows_per_batch];
    SQLINTEGER memo_token[rows_per_batch];
    SQLLEN memo_ind[rows_per_batch];
    SQLINTEGER ole_token[rows_per_batch];
    SQLLEN ole_ind[rows_per_batch];
};

void put_wide(char16_t* target, const std::string& utf8) {
    const std::u16string w = wide(utf8);
    std::memcpy(target, w.c_str(), (w.size() + 1) * sizeof(char16_t));
}

std::string memo_of(int id) {
    return std::string(static_cast<std::size_t>(id % 7) * 3000, 'm') + std::to_string(id);
}
std::string ole_of(int id) {
    return std::string(static_cast<std::size_t>(id % 5) * 1000 + 1, static_cast<char>(id % 256));
}

class db2lite_arrays : public db2lite_connected {
  protected:
    void SetUp() override {
        db2lite_connected::SetUp();
        run("CREATE TABLE \"T\" (\"ID\" INTEGER NOT NULL, \"TX\" VARGRAPHIC(20) , \"S\" SMALLINT, "
            "\"B\" BIGINT, \"D\" DOUBLE, \"TS\" TIMESTAMP, \"BIN\" VARCHAR(10) FOR BIT DATA, "
            "\"DEC\" DECIMAL(19, 4), \"MEMO\" CLOB, \"OLE\" BLOB)");
        run("ALTER TABLE \"T\" ADD CONSTRAINT \"PK\" PRIMARY KEY (\"ID\")");
    }

    // Prepares the INSERT and binds the batch as the DB2 side does.
    void prepare(statement& stmt, batch& b) {
        ASSERT_EQ(stmt.prepare("INSERT INTO \"T\"(\"ID\", \"TX\", \"S\", \"B\", \"D\", \"TS\", "
                               "\"BIN\", \"DEC\", \"MEMO\", \"OLE\") VALUES (?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?)"),
                  SQL_SUCCESS)
            << describe(stmt.diag());
        ASSERT_EQ(stmt.set_attr(SQL_ATTR_PARAMSET_SIZE, rows_per_batch), SQL_SUCCESS);
        ASSERT_EQ(stmt.set_attr(SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN), SQL_SUCCESS);
        const SQLHSTMT h = stmt.handle();
        bind(h, 1, SQL_C_SLONG, SQL_INTEGER, 0, 0, b.id, 4, b.id_ind);
        bind(h, 2, SQL_C_WCHAR, -96, 20, 0, b.tx, sizeof b.tx[0], b.tx_ind);
        bind(h, 3, SQL_C_SSHORT, SQL_SMALLINT, 0, 0, b.s, 2, b.s_ind);
        bind(h, 4, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, b.b, 8, b.b_ind);
        bind(h, 5, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, b.d, 8, b.d_ind);
        bind(h, 6, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 26, 6, b.ts, 16, b.ts_ind);
        bind(h, 7, SQL_C_BINARY, SQL_VARBINARY, 10, 0, b.bin, 10, b.bin_ind);
        bind(h, 8, SQL_C_WCHAR, SQL_DECIMAL, 19, 4, b.dec, sizeof b.dec[0], b.dec_ind);
        bind(h, 9, SQL_C_WCHAR, -99, 4, 0, b.memo_token, 4, b.memo_ind);
        bind(h, 10, SQL_C_BINARY, -98, 4, 0, b.ole_token, 4, b.ole_ind);
    }

    static void bind(SQLHSTMT h, SQLUSMALLINT n, SQLSMALLINT c, SQLSMALLINT sql, SQLULEN size,
                     SQLSMALLINT digits, void* value, SQLLEN length, SQLLEN* ind) {
        ASSERT_EQ(SQLBindParameter(h, n, SQL_PARAM_INPUT, c, sql, size, digits, value, length, ind),
                  SQL_SUCCESS);
    }

    // Fills row `r` of the batch with the values of key `id`.
    static void fill(batch& b, int r, int id) {
        b.id[r] = id;
        b.id_ind[r] = 4;
        put_wide(b.tx[r], "τ-" + std::to_string(id));
        b.tx_ind[r] = SQL_NTS;
        b.s[r] = static_cast<SQLSMALLINT>(id % 30000);
        b.s_ind[r] = 2;
        b.b[r] = static_cast<SQLBIGINT>(id) * 10000000000LL;
        b.b_ind[r] = 8;
        b.d[r] = id + 0.25;
        b.d_ind[r] = 8;
        b.ts[r] =
            SQL_TIMESTAMP_STRUCT{2001, 2, 3, 4, 5, static_cast<SQLUSMALLINT>(id % 60), 123000000};
        b.ts_ind[r] = 16;
        std::memset(b.bin[r], id % 256, 3);
        b.bin_ind[r] = 3;
        put_wide(b.dec[r], std::to_string(id) + ".5678");
        b.dec_ind[r] = SQL_NTS;
        b.memo_ind[r] = id % 3 == 0 ? SQL_NULL_DATA : SQL_DATA_AT_EXEC;
        b.ole_ind[r] = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(ole_of(id).size()));
    }

    // Executes, sending the large objects at execution: row by row, column by column, in
    // pieces of at most 1000 bytes.
    static SQLRETURN execute(statement& stmt, const std::vector<int>& ids) {
        SQLRETURN rc = stmt.execute();
        std::size_t next_row = 0;
        bool memo_next = true;
        while (rc == SQL_NEED_DATA) {
            SQLPOINTER token = nullptr;
            rc = SQLParamData(stmt.handle(), &token);
            if (rc != SQL_NEED_DATA) {
                break;
            }
            // Skip rows whose memo is NULL: only the BLOB is asked for there.
            while (memo_next && ids[next_row] % 3 == 0) {
                memo_next = false;
            }
            const int id = ids[next_row];
            if (memo_next) {
                const std::u16string memo = wide(memo_of(id));
                for (std::size_t at = 0; at < memo.size(); at += 500) {
                    const std::size_t n = std::min<std::size_t>(500, memo.size() - at);
                    SQLPutData(stmt.handle(), const_cast<char16_t*>(memo.data() + at),
                               static_cast<SQLLEN>(n * 2));
                }
                memo_next = false;
            } else {
                const std::string ole = ole_of(id);
                for (std::size_t at = 0; at < ole.size(); at += 1000) {
                    const std::size_t n = std::min<std::size_t>(1000, ole.size() - at);
                    SQLPutData(stmt.handle(), const_cast<char*>(ole.data() + at),
                               static_cast<SQLLEN>(n));
                }
                memo_next = true;
                ++next_row;
            }
        }
        return rc;
    }
};

TEST_F(db2lite_arrays, inserts_250_rows_in_batches_of_100_100_and_50) {
    statement stmt(dbc_);
    batch b{};
    prepare(stmt, b);
    SQLULEN processed = 0;
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed), SQL_SUCCESS);
    int id = 1;
    for (const int size : {100, 100, 50}) {
        if (size != rows_per_batch) {
            ASSERT_EQ(stmt.set_attr(SQL_ATTR_PARAMSET_SIZE, static_cast<SQLULEN>(size)),
                      SQL_SUCCESS);
        }
        std::vector<int> ids;
        for (int r = 0; r < size; ++r, ++id) {
            fill(b, r, id);
            ids.push_back(id);
        }
        ASSERT_EQ(execute(stmt, ids), SQL_SUCCESS) << describe(stmt.diag());
        EXPECT_EQ(processed, static_cast<SQLULEN>(size));
        SQLLEN count = 0;
        SQLRowCount(stmt.handle(), &count);
        EXPECT_EQ(count, size);
    }
    EXPECT_EQ(query("SELECT COUNT(*), SUM(S), MAX(B) FROM T"),
              std::vector<row>({{"250", "31375", "2500000000000"}}));
    const auto sample = query(
        "SELECT ID, TX, D, TS, HEX(BIN), DEC, LENGTH(MEMO), LENGTH(OLE) FROM T "
        "WHERE ID IN (3, 137) ORDER BY ID");
    const std::vector<row> expected = {
        {"3", "τ-3", "3.25", "2001-02-03 04:05:03.123000", "030303", "3.5678", std::nullopt,
         "3001"},
        {"137", "τ-137", "137.25", "2001-02-03 04:05:17.123000", "898989", "137.5678",
         std::to_string(memo_of(137).size()), std::to_string(ole_of(137).size())},
    };
    EXPECT_EQ(sample, expected);
    EXPECT_EQ(query("SELECT MEMO FROM T WHERE ID = 137"), std::vector<row>{{memo_of(137)}});
}

TEST_F(db2lite_arrays, atomic_array_fails_whole_at_its_first_bad_row) {
    statement stmt(dbc_);
    batch b{};
    prepare(stmt, b);
    SQLUSMALLINT status[rows_per_batch];
    SQLULEN processed = 0;
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_PARAM_STATUS_PTR, status), SQL_SUCCESS);
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed), SQL_SUCCESS);
    std::vector<int> ids;
    for (int r = 0; r < rows_per_batch; ++r) {
        const int id = r == 41 ? 5 : r + 1;  // row 42 repeats the key of row 5
        fill(b, r, id);
        ids.push_back(id);
    }
    ASSERT_EQ(execute(stmt, ids), SQL_ERROR);
    const auto records = stmt.diag();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].native, -803);
    EXPECT_EQ(records[0].row, 42);
    EXPECT_EQ(processed, 42u);
    EXPECT_EQ(status[41], SQL_PARAM_ERROR);
    EXPECT_EQ(status[0], SQL_PARAM_UNUSED);
    EXPECT_EQ(status[99], SQL_PARAM_UNUSED);
    EXPECT_EQ(query("SELECT COUNT(*) FROM T"), std::vector<row>{{"0"}});
}

TEST_F(db2lite_arrays, non_atomic_array_keeps_good_rows_and_reports_each_bad_one) {
    statement stmt(dbc_);
    batch b{};
    prepare(stmt, b);
    ASSERT_EQ(stmt.set_attr(1256 /* SQL_ATTR_PARAMOPT_ATOMIC */, 0 /* SQL_ATOMIC_NO */),
              SQL_SUCCESS);
    SQLUSMALLINT status[rows_per_batch];
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_PARAM_STATUS_PTR, status), SQL_SUCCESS);
    std::vector<int> ids;
    for (int r = 0; r < rows_per_batch; ++r) {
        fill(b, r, r + 1);
        ids.push_back(r + 1);
    }
    b.id_ind[9] = SQL_NULL_DATA;                  // row 10: NULL into NOT NULL
    put_wide(b.tx[19], "twenty-one characters");  // row 20: too long for VARGRAPHIC(20)
    b.s[29] = 0;
    b.d_ind[29] = 8;
    put_wide(b.dec[29], "1234567890123456.0");  // row 30: too many digits for (19, 4)
    ASSERT_EQ(execute(stmt, ids), SQL_SUCCESS_WITH_INFO);
    const auto records = stmt.diag();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].row, 10);
    EXPECT_EQ(records[0].native, -407);
    EXPECT_NE(records[0].message.find("\"TBSPACEID=2, TABLEID="), std::string::npos)
        << records[0].message;
    EXPECT_EQ(records[1].row, 20);
    EXPECT_EQ(records[1].native, -302);
    EXPECT_EQ(records[1].state, "22001");
    EXPECT_EQ(records[2].row, 30);
    EXPECT_EQ(records[2].native, -302);
    EXPECT_EQ(records[2].state, "22003");
    for (int r = 0; r < rows_per_batch; ++r) {
        EXPECT_EQ(status[r], r == 9 || r == 19 || r == 29 ? SQL_PARAM_ERROR : SQL_PARAM_SUCCESS);
    }
    EXPECT_EQ(query("SELECT COUNT(*) FROM T"), std::vector<row>{{"97"}});
}

TEST_F(db2lite_arrays, rows_marked_ignore_are_skipped) {
    run("CREATE TABLE P (A INTEGER)");
    statement stmt(dbc_);
    ASSERT_EQ(stmt.prepare("INSERT INTO P VALUES (?)"), SQL_SUCCESS);
    SQLINTEGER values[4] = {1, 2, 3, 4};
    SQLUSMALLINT operations[4] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED,
                                  SQL_PARAM_IGNORE};
    SQLUSMALLINT status[4];
    ASSERT_EQ(stmt.set_attr(SQL_ATTR_PARAMSET_SIZE, 4), SQL_SUCCESS);
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_PARAM_OPERATION_PTR, operations), SQL_SUCCESS);
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_PARAM_STATUS_PTR, status), SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(stmt.handle(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                               values, 0, nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(stmt.execute(), SQL_SUCCESS) << describe(stmt.diag());
    EXPECT_EQ(query("SELECT A FROM P ORDER BY A"), std::vector<row>({{"1"}, {"3"}}));
    EXPECT_EQ(status[1], SQL_PARAM_UNUSED);
    EXPECT_EQ(status[2], SQL_PARAM_SUCCESS);
}

TEST_F(db2lite_arrays, searched_update_and_delete_run_once_per_parameter_row) {
    run("CREATE TABLE P (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(3))");
    run("INSERT INTO P VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')");
    char values[4][8] = {"x", "toolong", "z", "w"};
    SQLLEN value_ind[4] = {SQL_NTS, SQL_NTS, SQL_NTS, SQL_NTS};
    SQLINTEGER keys[4] = {1, 2, 9, 3};
    SQLUSMALLINT status[4];
    // An UPDATE takes a value and a key per row, a DELETE a key.
    const auto prepare_change = [&](statement& stmt, const char* sql, SQLULEN rows) {
        ASSERT_EQ(stmt.prepare(sql), SQL_SUCCESS) << describe(stmt.diag());
        ASSERT_EQ(stmt.set_attr(SQL_ATTR_PARAMSET_SIZE, rows), SQL_SUCCESS);
        ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_PARAM_STATUS_PTR, status), SQL_SUCCESS);
        SQLSMALLINT markers = 0;
        ASSERT_EQ(SQLNumParams(stmt.handle(), &markers), SQL_SUCCESS);
        if (markers == 2) {
            bind(stmt.handle(), 1, SQL_C_CHAR, SQL_VARCHAR, 3, 0, values, 8, value_ind);
        }
        bind(stmt.handle(), static_cast<SQLUSMALLINT>(markers), SQL_C_SLONG, SQL_INTEGER, 0, 0,
             keys, 4, nullptr);
    };
    SQLLEN count = 0;
    {
        // Row by row: the value too long is refused alone, the key that matches nothing
        // changes nothing, the others land.
        statement stmt(dbc_);
        prepare_change(stmt, "UPDATE P SET V = ? WHERE K = ?", 4);
        ASSERT_EQ(stmt.set_attr(1256 /* SQL_ATTR_PARAMOPT_ATOMIC */, 0 /* SQL_ATOMIC_NO */),
                  SQL_SUCCESS);
        ASSERT_EQ(stmt.execute(), SQL_SUCCESS_WITH_INFO);
        const auto records = stmt.diag();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].row, 2);
        EXPECT_EQ(records[0].state, "22001");
        EXPECT_EQ(std::vector<SQLUSMALLINT>(status, status + 4),
                  (std::vector<SQLUSMALLINT>{SQL_PARAM_SUCCESS, SQL_PARAM_ERROR, SQL_PARAM_SUCCESS,
                                             SQL_PARAM_SUCCESS}));
        SQLRowCount(stmt.handle(), &count);
        EXPECT_EQ(count, 2);
    }
    {
        // As one unit: the bad second row undoes the first.
        statement stmt(dbc_);
        std::memcpy(values[0], "q", 2);
        prepare_change(stmt, "UPDATE P SET V = ? WHERE K = ?", 2);
        ASSERT_EQ(stmt.execute(), SQL_ERROR);
        const auto records = stmt.diag();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].row, 2);
    }
    EXPECT_EQ(query("SELECT K, V FROM P ORDER BY K"),
              (std::vector<row>{{"1", "x"}, {"2", "b"}, {"3", "w"}, {"4", "d"}}));
    {
        statement stmt(dbc_);
        keys[0] = 4;
        keys[1] = 8;
        prepare_change(stmt, "DELETE FROM P WHERE K = ?", 2);
        ASSERT_EQ(stmt.execute(), SQL_SUCCESS) << describe(stmt.diag());
        SQLRowCount(stmt.handle(), &count);
        EXPECT_EQ(count, 1);
        keys[0] = 9;
        EXPECT_EQ(stmt.execute(), SQL_NO_DATA);
    }
    EXPECT_EQ(query("SELECT K FROM P ORDER BY K"), (std::vector<row>{{"1"}, {"2"}, {"3"}}));
}

// One host variable of a C type into a column of a DB2 type.
struct host_case {
    const char* name;
    const char* column_type;
    SQLSMALLINT c_type;
    SQLSMALLINT sql_type;
    std::vector<unsigned char> bytes;
    SQLLEN indicator;
    int sqlcode;        // 0: stored, else DB2's code (-99999 for a CLI error)
    const char* state;  // of the diagnostic record
    std::optional<std::string> stored;
};

template <typename T>
std::vector<unsigned char> bytes_of(const T& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    return std::vector<unsigned char>(p, p + sizeof value);
}

// A little-endian magnitude with a sign (1 positive, 0 negative) and a scale that may be
// negative: the magnitude then counts hundreds, thousands...
SQL_NUMERIC_STRUCT numeric(unsigned magnitude, SQLCHAR sign, SQLSCHAR scale) {
    SQL_NUMERIC_STRUCT n{};
    n.precision = 19;
    n.scale = scale;
    n.sign = sign;
    for (std::size_t i = 0; magnitude != 0; ++i, magnitude >>= 8) {
        n.val[i] = static_cast<SQLCHAR>(magnitude & 0xFF);
    }
    return n;
}

std::vector<unsigned char> wide_bytes(const std::string& utf8) {
    const std::u16string w = wide(utf8);
    const auto* p = reinterpret_cast<const unsigned char*>(w.data());
    return std::vector<unsigned char>(p, p + w.size() * 2);
}

class db2lite_host_variables : public db2lite_connected,
                               public ::testing::WithParamInterface<host_case> {};

TEST_P(db2lite_host_variables, convert_by_db2_rules) {
    const host_case& c = GetParam();
    run(std::string("CREATE TABLE H (V ") + c.column_type + ")");
    statement stmt(dbc_);
    ASSERT_EQ(stmt.prepare("INSERT INTO H VALUES (?)"), SQL_SUCCESS);
    std::vector<unsigned char> buffer = c.bytes;
    buffer.resize(buffer.size() + 8, 0);
    SQLLEN indicator = c.indicator;
    ASSERT_EQ(SQLBindParameter(stmt.handle(), 1, SQL_PARAM_INPUT, c.c_type, c.sql_type, 40, 6,
                               buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicator),
              SQL_SUCCESS);
    const SQLRETURN rc = stmt.execute();
    if (c.sqlcode == 0) {
        ASSERT_EQ(rc, SQL_SUCCESS) << describe(stmt.diag());
        EXPECT_EQ(query("SELECT V FROM H"), std::vector<row>{{c.stored}});
        return;
    }
    ASSERT_EQ(rc, SQL_ERROR);
    const auto records = stmt.diag();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].native, c.sqlcode) << records[0].message;
    EXPECT_EQ(records[0].state, c.state) << records[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    db2lite_arrays, db2lite_host_variables,
    ::testing::Values(
        host_case{"text_decimal", "DECIMAL(19, 4)", SQL_C_WCHAR, SQL_DECIMAL,
                  wide_bytes("-12345.67891"), SQL_NTS, 0, "", "-12345.6789"},
        host_case{"decimal_comma", "DECIMAL(19, 4)", SQL_C_WCHAR, SQL_DECIMAL, wide_bytes("1,5"),
                  SQL_NTS, -99999, "22018", std::nullopt},
        host_case{"decimal_too_big", "DECIMAL(5, 2)", SQL_C_WCHAR, SQL_DECIMAL, wide_bytes("1000"),
                  SQL_NTS, -302, "22003", std::nullopt},
        host_case{"smallint_overflow", "SMALLINT", SQL_C_SLONG, SQL_SMALLINT,
                  bytes_of(SQLINTEGER{70000}), 4, -302, "22003", std::nullopt},
        host_case{"bigint_into_integer", "INTEGER", SQL_C_SBIGINT, SQL_INTEGER,
                  bytes_of(SQLBIGINT{3000000000LL}), 8, -302, "22003", std::nullopt},
        host_case{"signed_tinyint_keeps_its_sign", "SMALLINT", SQL_C_STINYINT, SQL_SMALLINT,
                  bytes_of(SQLSCHAR{-5}), 1, 0, "", "-5"},
        host_case{"unsigned_tinyint_reads_above_127", "SMALLINT", SQL_C_UTINYINT, SQL_SMALLINT,
                  bytes_of(SQLCHAR{250}), 1, 0, "", "250"},
        host_case{"numeric_with_a_scale", "DECIMAL(19, 4)", SQL_C_NUMERIC, SQL_DECIMAL,
                  bytes_of(numeric(12345, 0, 3)), 19, 0, "", "-12.3450"},
        host_case{"numeric_with_a_negative_scale", "INTEGER", SQL_C_NUMERIC, SQL_INTEGER,
                  bytes_of(numeric(123, 1, -2)), 19, 0, "", "12300"},
        host_case{"double_into_integer_truncates", "INTEGER", SQL_C_DOUBLE, SQL_INTEGER,
                  bytes_of(-7.9), 8, 0, "", "-7"},
        host_case{"double_into_real", "REAL", SQL_C_DOUBLE, SQL_REAL, bytes_of(1e300), 8, -302,
                  "22003", std::nullopt},
        host_case{"text_too_long", "VARGRAPHIC(3)", SQL_C_WCHAR, -96, wide_bytes("abcd"), SQL_NTS,
                  -302, "22001", std::nullopt},
        host_case{"graphic_counts_utf16_units", "VARGRAPHIC(2)", SQL_C_WCHAR, -96,
                  wide_bytes("\xF0\x9F\x98\x80"), SQL_NTS, 0, "", "\xF0\x9F\x98\x80"},
        host_case{"varchar_counts_bytes", "VARCHAR(3)", SQL_C_WCHAR, SQL_VARCHAR,
                  wide_bytes("\xF0\x9F\x98\x80"), SQL_NTS, -302, "22001", std::nullopt},
        host_case{"trailing_blanks_cut",
                  "VARCHAR(3)",
                  SQL_C_CHAR,
                  SQL_VARCHAR,
                  {'a', 'b', ' ', ' ', ' '},
                  5,
                  0,
                  "",
                  "ab "},
        host_case{"empty_text_stays_empty", "VARGRAPHIC(5)", SQL_C_WCHAR, -96, {}, 0, 0, "", ""},
        host_case{"timestamp_microseconds", "TIMESTAMP", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                  bytes_of(SQL_TIMESTAMP_STRUCT{1899, 12, 30, 23, 59, 58, 999999999}), 16, 0, "",
                  "1899-12-30 23:59:58.999999"},
        host_case{"timestamp_out_of_range", "TIMESTAMP", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                  bytes_of(SQL_TIMESTAMP_STRUCT{2001, 2, 30, 0, 0, 0, 0}), 16, -181, "22007",
                  std::nullopt},
        host_case{"time_of_day_into_date", "DATE", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_DATE,
                  bytes_of(SQL_TIMESTAMP_STRUCT{2001, 2, 3, 4, 0, 0, 0}), 16, -99999, "22008",
                  std::nullopt},
        host_case{"midnight_into_date", "DATE", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_DATE,
                  bytes_of(SQL_TIMESTAMP_STRUCT{100, 1, 1, 0, 0, 0, 0}), 16, 0, "", "0100-01-01"},
        host_case{"date_into_time", "TIME", SQL_C_TYPE_DATE, SQL_TYPE_TIME,
                  bytes_of(SQL_DATE_STRUCT{2001, 2, 3}), 6, -99999, "07006", std::nullopt},
        host_case{"null_into_nullable", "INTEGER", SQL_C_SLONG, SQL_INTEGER, bytes_of(1),
                  SQL_NULL_DATA, 0, "", std::nullopt},
        host_case{"null_into_not_null", "INTEGER NOT NULL", SQL_C_SLONG, SQL_INTEGER, bytes_of(1),
                  SQL_NULL_DATA, -407, "23502", std::nullopt},
        // Binary data reads back as characters in hexadecimal.
        host_case{"binary_hex_when_described_binary",
                  "VARCHAR(4) FOR BIT DATA",
                  SQL_C_CHAR,
                  SQL_VARBINARY,
                  {'4', '1', '4', '2'},
                  4,
                  0,
                  "",
                  "4142"},
        host_case{"binary_hex_lower_case",
                  "VARCHAR(4) FOR BIT DATA",
                  SQL_C_CHAR,
                  SQL_VARBINARY,
                  {'4', 'a', '4', 'B'},
                  4,
                  0,
                  "",
                  "4A4B"},
        host_case{"binary_hex_odd_count",
                  "VARCHAR(4) FOR BIT DATA",
                  SQL_C_CHAR,
                  SQL_VARBINARY,
                  {'4', '1', '4'},
                  3,
                  -99999,
                  "22018",
                  std::nullopt},
        host_case{"binary_hex_not_a_digit",
                  "VARCHAR(4) FOR BIT DATA",
                  SQL_C_CHAR,
                  SQL_VARBINARY,
                  {'4', 'g'},
                  2,
                  -99999,
                  "22018",
                  std::nullopt},
        host_case{"binary_too_long",
                  "VARCHAR(2) FOR BIT DATA",
                  SQL_C_BINARY,
                  SQL_VARBINARY,
                  {1, 2, 3},
                  3,
                  -302,
                  "22001",
                  std::nullopt},
        host_case{"bit_into_char", "CHAR(1)", SQL_C_WCHAR, SQL_CHAR, wide_bytes("1"), SQL_NTS, 0,
                  "", "1"},
        host_case{"unpaired_surrogate",
                  "VARGRAPHIC(5)",
                  SQL_C_WCHAR,
                  -96,
                  {0x00, 0xD8},
                  2,
                  -302,
                  "22021",
                  std::nullopt}),
    [](const ::testing::TestParamInfo<host_case>& info) { return info.param.name; });

}  // namespace
