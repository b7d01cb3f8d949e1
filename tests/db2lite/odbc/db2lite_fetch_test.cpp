// Reading results as the DB2 side does: described columns, block fetch into column-wise
// buffers, large objects with SQLGetData in pieces, the catalog functions.
#include <cstring>

#include "db2lite_test_session.h"

namespace {

using namespace db2lite_client;

class db2lite_fetch : public db2lite_connected {};

TEST_F(db2lite_fetch, block_fetch_reads_250_rows_as_100_100_and_50) {
    run("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARGRAPHIC(20), AMOUNT DECIMAL(9,2))");
    run("INSERT INTO T WITH N(I) AS (SELECT 1 FROM SYSIBM.SYSDUMMY1 UNION ALL SELECT I + 1 FROM "
        "N WHERE I < 250) SELECT I, 'name ' || I, I * 1.5 FROM N");
    statement stmt(dbc_);
    SQLULEN fetched = 0;
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_ROWS_FETCHED_PTR, &fetched), SQL_SUCCESS);
    ASSERT_EQ(stmt.set_attr(SQL_ATTR_ROW_ARRAY_SIZE, 100), SQL_SUCCESS);
    ASSERT_EQ(stmt.set_attr(SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN), SQL_SUCCESS);
    ASSERT_EQ(stmt.exec("SELECT \"ID\", \"NAME\", \"AMOUNT\" FROM \"MERVANE\".\"T\" ORDER BY ID"),
              SQL_SUCCESS)
        << describe(stmt.diag());
    SQLINTEGER ids[100];
    SQLLEN id_ind[100];
    char16_t names[100][21];
    SQLLEN name_ind[100];
    char16_t amounts[100][12];
    SQLLEN amount_ind[100];
    SQLUSMALLINT status[100];
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_ROW_STATUS_PTR, status), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(stmt.handle(), 1, SQL_C_SLONG, ids, 4, id_ind), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(stmt.handle(), 2, SQL_C_WCHAR, names, sizeof names[0], name_ind),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(stmt.handle(), 3, SQL_C_WCHAR, amounts, sizeof amounts[0], amount_ind),
              SQL_SUCCESS);
    std::vector<SQLULEN> blocks;
    int expected_id = 1;
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt.handle())) == SQL_SUCCESS) {
        blocks.push_back(fetched);
        for (SQLULEN r = 0; r < fetched; ++r, ++expected_id) {
            ASSERT_EQ(ids[r], expected_id);
            EXPECT_EQ(status[r], SQL_ROW_SUCCESS);
            EXPECT_EQ(narrow(names[r]), "name " + std::to_string(expected_id));
        }
    }
    EXPECT_EQ(rc, SQL_NO_DATA);
    EXPECT_EQ(blocks, std::vector<SQLULEN>({100, 100, 50}));
    EXPECT_EQ(narrow(amounts[49]), "375.00");
    EXPECT_EQ(status[50], SQL_ROW_NOROW);
}

TEST_F(db2lite_fetch, large_objects_come_in_pieces_after_a_length_probe) {
    run("CREATE TABLE L (ID INTEGER, MEMO CLOB, OLE BLOB, X XML)");
    const std::string memo = std::string(70000, 'x') + "\xCE\xB1" + "end";  // an alpha at 70000
    run("INSERT INTO L (ID, MEMO, OLE, X) VALUES (1, '" + memo + "', X'00FF00FF', '<a>b</a>')");
    statement stmt(dbc_);
    ASSERT_EQ(stmt.exec("SELECT ID, MEMO, OLE, XML2CLOB(X) FROM L"), SQL_SUCCESS)
        << describe(stmt.diag());
    ASSERT_EQ(SQLFetch(stmt.handle()), SQL_SUCCESS);
    // A zero-length buffer: 01004 and the whole length in bytes.
    char16_t probe[1];
    SQLLEN length = 0;
    ASSERT_EQ(SQLGetData(stmt.handle(), 2, SQL_C_WCHAR, probe, 0, &length), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(stmt.diag()[0].state, "01004");
    EXPECT_EQ(length, static_cast<SQLLEN>((70000 + 4) * 2));
    std::u16string read;
    SQLRETURN rc;
    char16_t piece[4096];
    int pieces = 0;
    while ((rc = SQLGetData(stmt.handle(), 2, SQL_C_WCHAR, piece, sizeof piece, &length)) !=
           SQL_NO_DATA) {
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << describe(stmt.diag());
        read += piece;
        ++pieces;
    }
    EXPECT_EQ(pieces, 18);  // 4095 characters and a terminator each
    EXPECT_EQ(narrow(read), memo);
    unsigned char bytes[16];
    ASSERT_EQ(SQLGetData(stmt.handle(), 3, SQL_C_BINARY, bytes, sizeof bytes, &length),
              SQL_SUCCESS);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(std::memcmp(bytes, "\x00\xFF\x00\xFF", 4), 0);
    EXPECT_EQ(SQLGetData(stmt.handle(), 3, SQL_C_BINARY, bytes, sizeof bytes, &length),
              SQL_NO_DATA);
    char text[32];
    ASSERT_EQ(SQLGetData(stmt.handle(), 4, SQL_C_CHAR, text, sizeof text, &length), SQL_SUCCESS);
    EXPECT_STREQ(text, "<a>b</a>");
}

TEST_F(db2lite_fetch, getdata_reads_unbound_columns_of_a_block) {
    run("CREATE TABLE B (ID INTEGER, MEMO CLOB)");
    run("INSERT INTO B VALUES (1, 'one'), (2, 'two'), (3, 'three')");
    statement stmt(dbc_);
    ASSERT_EQ(stmt.set_attr(SQL_ATTR_ROW_ARRAY_SIZE, 10), SQL_SUCCESS);
    SQLULEN fetched = 0;
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_ROWS_FETCHED_PTR, &fetched), SQL_SUCCESS);
    ASSERT_EQ(stmt.exec("SELECT ID, MEMO FROM B ORDER BY ID"), SQL_SUCCESS);
    SQLINTEGER ids[10];
    SQLLEN ind[10];
    ASSERT_EQ(SQLBindCol(stmt.handle(), 1, SQL_C_SLONG, ids, 4, ind), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(stmt.handle()), SQL_SUCCESS);
    ASSERT_EQ(fetched, 3u);
    for (SQLSETPOSIROW r = 1; r <= 3; ++r) {
        ASSERT_EQ(SQLSetPos(stmt.handle(), r, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_SUCCESS);
        char text[16];
        SQLLEN length = 0;
        ASSERT_EQ(SQLGetData(stmt.handle(), 2, SQL_C_CHAR, text, sizeof text, &length),
                  SQL_SUCCESS);
        EXPECT_EQ(std::string(text), r == 1 ? "one" : (r == 2 ? "two" : "three"));
    }
}

// What SQLDescribeColW and SQLColAttributeW tell of each DB2 type.
TEST_F(db2lite_fetch, describes_columns_with_db2_type_codes) {
    run("CREATE TABLE D (I INTEGER NOT NULL, S SMALLINT, B BIGINT, R REAL, F DOUBLE, "
        "DC DECIMAL(19,4), DF DECFLOAT(34), C CHAR(1), V VARCHAR(30), G GRAPHIC(2), "
        "VG VARGRAPHIC(50), CL CLOB(1K), DB DBCLOB(100), BL BLOB(2K), CB CHAR(4) FOR BIT DATA, "
        "VB VARCHAR(8) FOR BIT DATA, DA DATE, TI TIME, TS TIMESTAMP, X XML)");
    statement stmt(dbc_);
    ASSERT_EQ(stmt.exec("SELECT * FROM D"), SQL_SUCCESS) << describe(stmt.diag());
    struct expected_column {
        const char* name;
        SQLSMALLINT type;
        SQLULEN size;
        SQLSMALLINT digits;
        SQLSMALLINT nullable;
    };
    const expected_column expected[] = {
        {"I", SQL_INTEGER, 10, 0, SQL_NO_NULLS},
        {"S", SQL_SMALLINT, 5, 0, SQL_NULLABLE},
        {"B", SQL_BIGINT, 19, 0, SQL_NULLABLE},
        {"R", SQL_REAL, 24, 0, SQL_NULLABLE},
        {"F", SQL_DOUBLE, 53, 0, SQL_NULLABLE},
        {"DC", SQL_DECIMAL, 19, 4, SQL_NULLABLE},
        {"DF", -360, 34, 0, SQL_NULLABLE},
        {"C", SQL_CHAR, 1, 0, SQL_NULLABLE},
        {"V", SQL_VARCHAR, 30, 0, SQL_NULLABLE},
        {"G", -95, 2, 0, SQL_NULLABLE},
        {"VG", -96, 50, 0, SQL_NULLABLE},
        {"CL", -99, 1024, 0, SQL_NULLABLE},
        {"DB", -350, 100, 0, SQL_NULLABLE},
        {"BL", -98, 2048, 0, SQL_NULLABLE},
        {"CB", SQL_BINARY, 4, 0, SQL_NULLABLE},
        {"VB", SQL_VARBINARY, 8, 0, SQL_NULLABLE},
        {"DA", SQL_TYPE_DATE, 10, 0, SQL_NULLABLE},
        {"TI", SQL_TYPE_TIME, 8, 0, SQL_NULLABLE},
        {"TS", SQL_TYPE_TIMESTAMP, 26, 6, SQL_NULLABLE},
        {"X", -370, 2147483647, 0, SQL_NULLABLE},
    };
    SQLSMALLINT count = 0;
    ASSERT_EQ(SQLNumResultCols(stmt.handle(), &count), SQL_SUCCESS);
    ASSERT_EQ(count, static_cast<SQLSMALLINT>(std::size(expected)));
    for (SQLUSMALLINT c = 1; c <= count; ++c) {
        const expected_column& e = expected[c - 1];
        SCOPED_TRACE(e.name);
        SQLWCHAR name[258];
        SQLSMALLINT name_length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = -1;
        SQLSMALLINT nullable = -1;
        ASSERT_EQ(SQLDescribeColW(stmt.handle(), c, name, 258, &name_length, &type, &size, &digits,
                                  &nullable),
                  SQL_SUCCESS);
        EXPECT_EQ(narrow(reinterpret_cast<char16_t*>(name)), e.name);
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(size, e.size);
        EXPECT_EQ(digits, e.digits);
        EXPECT_EQ(nullable, e.nullable);
    }
    SQLLEN precision = 0;
    SQLLEN scale = 0;
    ASSERT_EQ(
        SQLColAttributeW(stmt.handle(), 6, SQL_DESC_PRECISION, nullptr, 0, nullptr, &precision),
        SQL_SUCCESS);
    ASSERT_EQ(SQLColAttributeW(stmt.handle(), 6, SQL_DESC_SCALE, nullptr, 0, nullptr, &scale),
              SQL_SUCCESS);
    EXPECT_EQ(precision, 19);
    EXPECT_EQ(scale, 4);
}

TEST_F(db2lite_fetch, unnamed_expressions_are_named_by_position) {
    run("CREATE TABLE E (A INTEGER)");
    statement stmt(dbc_);
    ASSERT_EQ(stmt.exec("SELECT COUNT(*), MAX(A) + 1 AS NEXT, A FROM E GROUP BY A"), SQL_SUCCESS);
    const char* expected[] = {"1", "NEXT", "A"};
    for (SQLUSMALLINT c = 1; c <= 3; ++c) {
        SQLWCHAR name[64];
        ASSERT_EQ(SQLDescribeColW(stmt.handle(), c, name, 64, nullptr, nullptr, nullptr, nullptr,
                                  nullptr),
                  SQL_SUCCESS);
        EXPECT_EQ(narrow(reinterpret_cast<char16_t*>(name)), expected[c - 1]);
    }
}

// SQLTablesW and SQLColumnsW with the patterns and arguments the DB2 side passes.
TEST_F(db2lite_fetch, catalog_functions_list_tables_schemas_and_columns) {
    run("CREATE TABLE \"MERVANE\".\"T1\" (\"ID\" INTEGER NOT NULL, \"NOTE\" VARGRAPHIC(40) "
        "DEFAULT 'n/a', \"WHEN\" DATE)");
    run("CREATE TABLE OTHER.T2 (A INTEGER)");
    statement stmt(dbc_);
    std::u16string schema = wide("MERVANE");
    std::u16string pattern = wide("%");
    std::u16string type = wide("TABLE");
    ASSERT_EQ(SQLTablesW(stmt.handle(), nullptr, 0, sqlw(schema), SQL_NTS, sqlw(pattern), SQL_NTS,
                         sqlw(type), SQL_NTS),
              SQL_SUCCESS);
    EXPECT_EQ(stmt.rows(),
              std::vector<row>({{std::nullopt, "MERVANE", "T1", "TABLE", std::nullopt}}));
    // Every table of every type: the schemas are those of their rows.
    ASSERT_EQ(SQLTablesW(stmt.handle(), nullptr, 0, sqlw(pattern), SQL_NTS, nullptr, 0, nullptr, 0),
              SQL_SUCCESS);
    std::vector<std::string> schemas;
    for (const auto& r : stmt.rows()) {
        schemas.push_back(*r[1]);
    }
    // SYSCAT: SCHEMATA, TABLES, COLUMNS, INDEXES, DBAUTH, TABAUTH, SCHEMAAUTH.
    EXPECT_EQ(schemas,
              std::vector<std::string>({"MERVANE", "OTHER", "SYSCAT", "SYSCAT", "SYSCAT", "SYSCAT",
                                        "SYSCAT", "SYSCAT", "SYSCAT", "SYSIBM"}));
    // ODBC's special case: the list of schemas.
    std::u16string empty;
    ASSERT_EQ(SQLTablesW(stmt.handle(), sqlw(empty), 0, sqlw(pattern), SQL_NTS, sqlw(empty), 0,
                         nullptr, 0),
              SQL_SUCCESS);
    EXPECT_EQ(stmt.rows().size(), 4u);
    std::u16string table = wide("T1");
    ASSERT_EQ(SQLColumnsW(stmt.handle(), nullptr, 0, sqlw(schema), SQL_NTS, sqlw(table), SQL_NTS,
                          sqlw(pattern), SQL_NTS),
              SQL_SUCCESS);
    const auto columns = stmt.rows();
    const std::vector<row> expected = {
        {std::nullopt, "MERVANE", "T1", "ID", "4", "INTEGER", "10", "4", "0", "10", "0",
         std::nullopt, std::nullopt, "4", std::nullopt, std::nullopt, "1", "NO"},
        {std::nullopt, "MERVANE", "T1", "NOTE", "-96", "VARGRAPHIC", "40", "80", std::nullopt,
         std::nullopt, "1", std::nullopt, "'n/a'", "-96", std::nullopt, "80", "2", "YES"},
        {std::nullopt, "MERVANE", "T1", "WHEN", "91", "DATE", "10", "6", std::nullopt, std::nullopt,
         "1", std::nullopt, std::nullopt, "9", "1", std::nullopt, "3", "YES"},
    };
    EXPECT_EQ(columns, expected);
    // Lower case finds nothing: the catalog holds DB2's upper-case names.
    std::u16string lower = wide("mervane");
    ASSERT_EQ(SQLTablesW(stmt.handle(), nullptr, 0, sqlw(lower), SQL_NTS, sqlw(pattern), SQL_NTS,
                         nullptr, 0),
              SQL_SUCCESS);
    EXPECT_TRUE(stmt.rows().empty());
}

TEST_F(db2lite_fetch, prepared_query_is_described_before_and_run_again_with_new_values) {
    run("CREATE TABLE P (ID INTEGER NOT NULL, NAME VARCHAR(8))");
    run("INSERT INTO P VALUES (1, 'one'), (2, 'two'), (3, 'three')");
    statement stmt(dbc_);
    ASSERT_EQ(stmt.prepare("SELECT NAME FROM P WHERE ID >= ? ORDER BY ID"), SQL_SUCCESS);
    SQLSMALLINT columns = 0;
    ASSERT_EQ(SQLNumResultCols(stmt.handle(), &columns), SQL_SUCCESS);
    EXPECT_EQ(columns, 1);
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    ASSERT_EQ(
        SQLDescribeColW(stmt.handle(), 1, nullptr, 0, nullptr, &type, &size, nullptr, nullptr),
        SQL_SUCCESS);
    EXPECT_EQ(type, SQL_VARCHAR);
    EXPECT_EQ(size, 8u);
    SQLINTEGER from = 2;
    ASSERT_EQ(SQLBindParameter(stmt.handle(), 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                               &from, 0, nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(stmt.execute(), SQL_SUCCESS) << describe(stmt.diag());
    EXPECT_EQ(stmt.rows(), std::vector<row>({{"two"}, {"three"}}));
    from = 3;
    ASSERT_EQ(stmt.execute(), SQL_SUCCESS) << describe(stmt.diag());
    EXPECT_EQ(stmt.rows(), std::vector<row>({{"three"}}));
}

TEST_F(db2lite_fetch, integer_overflow_on_fetch_is_reported_per_row) {
    run("CREATE TABLE O (B BIGINT)");
    run("INSERT INTO O VALUES (1), (5000000000), (3)");
    statement stmt(dbc_);
    ASSERT_EQ(stmt.set_attr(SQL_ATTR_ROW_ARRAY_SIZE, 3), SQL_SUCCESS);
    SQLUSMALLINT status[3];
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_ROW_STATUS_PTR, status), SQL_SUCCESS);
    ASSERT_EQ(stmt.exec("SELECT B FROM O ORDER BY B"), SQL_SUCCESS);
    SQLINTEGER values[3];
    SQLLEN ind[3];
    ASSERT_EQ(SQLBindCol(stmt.handle(), 1, SQL_C_SLONG, values, 4, ind), SQL_SUCCESS);
    EXPECT_EQ(SQLFetch(stmt.handle()), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(status[0], SQL_ROW_SUCCESS);
    EXPECT_EQ(status[2], SQL_ROW_ERROR);
    const auto records = stmt.diag();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "22003");
    EXPECT_EQ(records[0].row, 3);
}

}  // namespace
