// DB2's rules for the values that INSERT, UPDATE and DELETE write, with their SQL constants.
#include "db2lite_test_session.h"

namespace {

using namespace db2lite_client;

class db2lite_dml : public db2lite_connected {};

TEST_F(db2lite_dml, fails_where_db2_fails) {
    run_script(dbc_,
               {
                   {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, "
                    "V VARCHAR(3), C CHAR(2), G VARGRAPHIC(2), D DECIMAL(5,2), F DECFLOAT(16), "
                    "DA DATE, TS TIMESTAMP, BIN VARCHAR(2) FOR BIT DATA, R REAL)",
                    0, ""},
                   {"INSERT INTO T (ID) VALUES (1)", 0, ""},
                   {"INSERT INTO T (ID) VALUES (1)", -803, "23505"},
                   {"INSERT INTO T (ID) VALUES (NULL)", -407, "23502"},
                   {"INSERT INTO T (S) VALUES (1)", -407, "23502"},
                   {"INSERT INTO T (ID, NOPE) VALUES (2, 1)", -206, "42703"},
                   {"INSERT INTO T (ID, ID) VALUES (2, 2)", -612, "42711"},
                   {"INSERT INTO T (ID, S) VALUES (2)", -117, "42802"},
                   {"INSERT INTO T (ID, S) VALUES (2, 32768)", -413, "22003"},
                   {"INSERT INTO T (ID, S) VALUES (2, -32768)", 0, ""},
                   {"INSERT INTO T (ID, B) VALUES (3, 9223372036854775808)", -413, "22003"},
                   {"INSERT INTO T (ID, B) VALUES (3, -9223372036854775808)", 0, ""},
                   {"INSERT INTO T (ID, D) VALUES (4, 1000.00)", -413, "22003"},
                   {"INSERT INTO T (ID, D) VALUES (4, 999.999)", 0, ""},
                   {"INSERT INTO T (ID, V) VALUES (5, 'abcd')", -433, "22001"},
                   {"INSERT INTO T (ID, V) VALUES (5, 'abc   ')", 0, ""},
                   {"INSERT INTO T (ID, V) VALUES (6, 'éé')", -433, "22001"},
                   {"INSERT INTO T (ID, G) VALUES (6, 'éé')", 0, ""},
                   {"INSERT INTO T (ID, G) VALUES (7, 'ééé')", -433, "22001"},
                   {"INSERT INTO T (ID, C) VALUES (7, 'abc')", -433, "22001"},
                   {"INSERT INTO T (ID, BIN) VALUES (7, X'010203')", -433, "22001"},
                   {"INSERT INTO T (ID, BIN) VALUES (7, X'ABC')", -110, "42606"},
                   {"INSERT INTO T (ID, BIN) VALUES (7, X'0G')", -110, "42606"},
                   {"INSERT INTO T (ID, S) VALUES (7, 'x')", -420, "22018"},
                   {"INSERT INTO T (ID, DA) VALUES (7, '2001-02-30')", -181, "22007"},
                   {"INSERT INTO T (ID, DA) VALUES (7, 'yesterday')", -180, "22007"},
                   {"INSERT INTO T (ID, TS) VALUES (7, '2001-02-03 24:00:01')", -181, "22007"},
                   {"INSERT INTO T (ID, TS) VALUES (7, '2001-02-03-04.05.06.123456')", 0, ""},
                   {"INSERT INTO T (ID, F) VALUES (8, '1E385')", -413, "22003"},
                   {"INSERT INTO T (ID, F) VALUES (8, '1E384')", 0, ""},
                   {"INSERT INTO T (ID, R) VALUES (9, 1E39)", -413, "22003"},
                   {"INSERT INTO T VALUES (9)", -117, "42802"},
                   {"INSERT INTO NOPE VALUES (1)", -204, "42704"},
                   {"INSERT INTO SYSCAT.TABLES (TABNAME) VALUES ('X')", -150, "42807"},
                   {"UPDATE T SET S = 40000 WHERE ID = 1", -413, "22003"},
                   {"UPDATE T SET V = 'toolong' WHERE ID = 1", -433, "22001"},
                   {"UPDATE T SET ID = 2 WHERE ID = 1", -803, "23505"},
                   {"UPDATE T SET ID = NULL WHERE ID = 1", -407, "23502"},
                   {"UPDATE T SET NOPE = 1", -206, "42703"},
                   {"UPDATE T SET S = 1 WHERE ID = 12345", 0, ""},
                   {"DELETE FROM T WHERE ID = 12345", 0, ""},
                   {"DELETE FROM NOPE", -204, "42704"},
               });
}

TEST_F(db2lite_dml, searched_update_or_delete_without_rows_is_no_data) {
    run("CREATE TABLE T (A INTEGER)");
    statement stmt(dbc_);
    EXPECT_EQ(stmt.exec("UPDATE T SET A = 1"), SQL_NO_DATA);
    EXPECT_EQ(stmt.exec("DELETE FROM T"), SQL_NO_DATA);
    EXPECT_EQ(stmt.exec("INSERT INTO T VALUES (1), (2), (3)"), SQL_SUCCESS);
    SQLLEN count = 0;
    SQLRowCount(stmt.handle(), &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(stmt.exec("UPDATE T SET A = A + 10 WHERE A > 1"), SQL_SUCCESS);
    SQLRowCount(stmt.handle(), &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(query("SELECT A FROM T ORDER BY A"), std::vector<row>({{"1"}, {"12"}, {"13"}}));
}

TEST_F(db2lite_dml, set_to_default_writes_each_kind_of_default) {
    run("CREATE TABLE D (ID INTEGER NOT NULL, TX VARCHAR(10) DEFAULT 'it''s', "
        "U VARCHAR(20) DEFAULT USER, B VARCHAR(2) FOR BIT DATA DEFAULT X'0AFF', "
        "I INTEGER DEFAULT 42, R DOUBLE DEFAULT 2.5, N INTEGER, DA DATE DEFAULT CURRENT DATE)");
    run("INSERT INTO D VALUES (1, 'x', 'y', X'00', 0, 0, 7, '2001-01-01')");
    run("UPDATE D SET TX = DEFAULT, U = DEFAULT, B = DEFAULT, I = DEFAULT, R = DEFAULT, "
        "N = DEFAULT, DA = DEFAULT");
    EXPECT_EQ(query("SELECT TX, U, HEX(B), I, R, N, DA = CURRENT DATE FROM D"),
              (std::vector<row>{{"it's", "MERVANE", "0AFF", "42", "2.5", std::nullopt, "1"}}));
}

// The values DB2 stores for constants of each type.
TEST_F(db2lite_dml, constants_are_stored_as_db2_converts_them) {
    run("CREATE TABLE V (C CHAR(4), VC VARCHAR(10), G GRAPHIC(3), D DECIMAL(7,2), "
        "DF DECFLOAT(16), DA DATE, TI TIME, TS TIMESTAMP, T0 TIMESTAMP(0), BIN CHAR(3) FOR BIT "
        "DATA, DBL DOUBLE, I INTEGER)");
    run("INSERT INTO V VALUES ('ab', 'x  ', 'é', -12.349, 1.50, '12/31/1999', '1:02 PM', "
        "'2001-02-03 04:05:06.1234567', '2001-02-03 04:05:06.9', X'4142', 2.5E1, '  42 ')");
    const auto rows = query("SELECT C, VC, G, D, DF, DA, TI, TS, T0, HEX(BIN), DBL, I FROM V");
    // CHAR and GRAPHIC are padded with blanks, extra fraction digits are cut (not rounded),
    // DECFLOAT keeps its trailing zero, datetimes take their ISO forms.
    const std::vector<row> expected = {{"ab  ", "x  ", "é  ", "-12.34", "1.50", "1999-12-31",
                                        "13:02:00", "2001-02-03 04:05:06.123456",
                                        "2001-02-03 04:05:06", "414220", "25", "42"}};
    EXPECT_EQ(rows, expected);
    // DB2 compares strings as if padded with blanks.
    EXPECT_EQ(query("SELECT COUNT(*) FROM V WHERE C = 'ab' AND VC = 'x'"), std::vector<row>{{"1"}});
}

TEST_F(db2lite_dml, unique_index_treats_nulls_as_equal_like_db2) {
    run("CREATE TABLE U (A INTEGER, B VARCHAR(5))");
    run("CREATE UNIQUE INDEX UX ON U (A, B)");
    run("INSERT INTO U VALUES (1, NULL)");
    const diagnostic d = fail("INSERT INTO U VALUES (1, NULL)");
    EXPECT_EQ(d.native, -803);
    EXPECT_NE(d.message.find("identified by \"1\" constrains table \"MERVANE.U\""),
              std::string::npos)
        << d.message;
    run("INSERT INTO U VALUES (2, NULL)");
    // 'x' and 'x ' are the same key to DB2.
    run("INSERT INTO U VALUES (3, 'x')");
    EXPECT_EQ(fail("INSERT INTO U VALUES (3, 'x ')").native, -803);
}

TEST_F(db2lite_dml, duplicate_key_names_the_index_that_refused) {
    run("CREATE TABLE K (A INTEGER NOT NULL PRIMARY KEY, B INTEGER NOT NULL UNIQUE)");
    run("INSERT INTO K VALUES (1, 1)");
    EXPECT_EQ(fail("INSERT INTO K VALUES (1, 2)").message,
              "[db2lite] SQL0803N  One or more values in the INSERT statement, UPDATE statement, "
              "or foreign key update caused by a DELETE statement are not valid because the "
              "primary key, unique constraint or unique index identified by \"1\" constrains "
              "table \"MERVANE.K\" from having duplicate values for the index key.  "
              "SQLSTATE=23505");
    EXPECT_NE(fail("INSERT INTO K VALUES (2, 1)").message.find("identified by \"2\""),
              std::string::npos);
}

TEST_F(db2lite_dml, insert_select_and_multi_row_values_follow_the_same_rules) {
    run("CREATE TABLE SRC (A INTEGER, B VARCHAR(10))");
    run("INSERT INTO SRC VALUES (1, 'one'), (2, 'two'), (3, 'three')");
    run("CREATE TABLE DST (A SMALLINT NOT NULL, B VARCHAR(3))");
    // 'three' is too long: nothing of the statement stays.
    EXPECT_EQ(fail("INSERT INTO DST SELECT A, B FROM SRC").native, -433);
    EXPECT_EQ(query("SELECT COUNT(*) FROM DST"), std::vector<row>{{"0"}});
    run("INSERT INTO DST (B, A) SELECT SUBSTR(B, 1, 3), A * 10 FROM SRC WHERE A < 3");
    EXPECT_EQ(query("SELECT A, B FROM DST ORDER BY A"),
              std::vector<row>({{"10", "one"}, {"20", "two"}}));
    EXPECT_EQ(fail("INSERT INTO DST SELECT A FROM SRC").native, -117);
}

TEST_F(db2lite_dml, queries_read_db2_syntax) {
    run("CREATE TABLE Q (ID INTEGER, NAME VARCHAR(10), PRICE DECIMAL(9,2))");
    run("INSERT INTO Q VALUES (1, 'b', 10.00), (2, 'a', 9.50), (3, 'c', 100.25)");
    // DECIMAL values order as numbers, not as text.
    EXPECT_EQ(query("SELECT ID FROM Q ORDER BY PRICE DESC FETCH FIRST 2 ROWS ONLY"),
              std::vector<row>({{"3"}, {"1"}}));
    EXPECT_EQ(query("SELECT MAX(PRICE), MIN(PRICE) FROM Q"),
              std::vector<row>({{"100.25", "9.50"}}));
    EXPECT_EQ(query("SELECT UCASE(NAME) || 'x' FROM Q WHERE PRICE > 9.9 ORDER BY 1"),
              std::vector<row>({{"Bx"}, {"Cx"}}));
    EXPECT_EQ(query("SELECT COUNT(*) FROM MERVANE.Q AS X WHERE X.ID IN (SELECT ID FROM Q)"),
              std::vector<row>{{"3"}});
    const auto now = query("SELECT CURRENT DATE, CURRENT TIMESTAMP FROM SYSIBM.SYSDUMMY1");
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0][0]->size(), 10u);
    EXPECT_EQ(now[0][1]->size(), 26u);
    EXPECT_EQ(now[0][1]->substr(0, 10), *now[0][0]);
}

// DB2 sorts NULL above every other value, in every ORDER BY of a statement, unless the
// sort key places its NULLs itself.
TEST_F(db2lite_dml, sort_keys_place_nulls_as_db2_does) {
    run("CREATE TABLE S (ID INTEGER NOT NULL, A INTEGER, B VARCHAR(10), \"DESC\" INTEGER)");
    run("INSERT INTO S VALUES (1, 10, 'x', 10), (2, NULL, 'ORDER BY', NULL), (3, 5, NULL, 5), "
        "(4, NULL, 'y', NULL)");
    using r = row;
    check_answers(
        dbc_,
        {
            {"SELECT ID FROM S ORDER BY A, ID", {{"3"}, {"1"}, {"2"}, {"4"}}},
            {"SELECT ID FROM S ORDER BY A ASC, ID", {{"3"}, {"1"}, {"2"}, {"4"}}},
            {"SELECT ID FROM S ORDER BY A DESC, ID", {{"2"}, {"4"}, {"1"}, {"3"}}},
            {"SELECT ID FROM S ORDER BY B DESC", {{"3"}, {"4"}, {"1"}, {"2"}}},
            {"SELECT A, ID FROM S ORDER BY 1 DESC, 2",
             {r{std::nullopt, "2"}, r{std::nullopt, "4"}, r{"10", "1"}, r{"5", "3"}}},
            // An explicit place is kept.
            {"SELECT ID FROM S ORDER BY A ASC NULLS FIRST, ID DESC", {{"4"}, {"2"}, {"3"}, {"1"}}},
            {"SELECT ID FROM S ORDER BY A DESC NULLS LAST, ID", {{"1"}, {"3"}, {"2"}, {"4"}}},
            // A key in parentheses, a delimited name that is not the keyword, a string that
            // reads like the clause.
            {"SELECT ID FROM S ORDER BY NULLIF((A), 10), ID", {{"3"}, {"1"}, {"2"}, {"4"}}},
            {"SELECT ID FROM S ORDER BY \"DESC\", ID", {{"3"}, {"1"}, {"2"}, {"4"}}},
            {"SELECT 'A DESC, B' FROM S ORDER BY A FETCH FIRST 1 ROW ONLY", {{"A DESC, B"}}},
            // Clauses after the last key.
            {"SELECT ID FROM S ORDER BY A, ID WITH UR", {{"3"}, {"1"}, {"2"}, {"4"}}},
            {"SELECT ID FROM S ORDER BY A DESC, ID FOR READ ONLY", {{"2"}, {"4"}, {"1"}, {"3"}}},
            {"SELECT ID FROM S ORDER BY A DESC FETCH FIRST 2 ROWS ONLY OPTIMIZE FOR 2 ROWS",
             {{"2"}, {"4"}}},
            // Subqueries and windows sort alike.
            {"SELECT ID FROM S WHERE ID IN (SELECT ID FROM S ORDER BY A DESC FETCH FIRST 2 ROWS "
             "ONLY) ORDER BY ID",
             {{"2"}, {"4"}}},
            {"SELECT X.ID FROM (SELECT ID, A FROM S ORDER BY A, ID FETCH FIRST 3 ROWS ONLY) AS X "
             "ORDER BY X.ID",
             {{"1"}, {"2"}, {"3"}}},
            {"SELECT ID, ROW_NUMBER() OVER (ORDER BY A DESC, ID) FROM S ORDER BY ID",
             {r{"1", "3"}, r{"2", "1"}, r{"3", "4"}, r{"4", "2"}}},
            {"SELECT ID, SUM(A) OVER (ORDER BY A ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT "
             "ROW) FROM S ORDER BY ID",
             {r{"1", "15"}, r{"2", "15"}, r{"3", "5"}, r{"4", "15"}}},
        });
}

// A scalar function of NULL is NULL in DB2, whichever function it is.
TEST_F(db2lite_dml, scalar_functions_of_null_are_null) {
    run("CREATE TABLE N (S VARCHAR(10), I INTEGER, D DECIMAL(5,2), TS TIMESTAMP, "
        "BIN VARCHAR(4) FOR BIT DATA)");
    run("INSERT INTO N VALUES (NULL, NULL, NULL, NULL, NULL)");
    const auto nulls = [](std::size_t n) { return std::vector<row>{row(n, std::nullopt)}; };
    check_answers(
        dbc_,
        {
            {"SELECT HEX(S), HEX(I), HEX(D), HEX(TS), HEX(BIN), SOUNDEX(S) FROM N", nulls(6)},
            {"SELECT UCASE(S), LCASE(S), UPPER(S), LOWER(S), SUBSTR(S, 1), SUBSTRING(S, 1, 2), "
             "SUBSTR('abc', I), SUBSTR('abc', 1, I) FROM N",
             nulls(8)},
            {"SELECT LENGTH(S), CHAR_LENGTH(S), CHARACTER_LENGTH(S), POSSTR(S, 'a'), "
             "POSSTR('a', S), INSTR(S, 'a') FROM N",
             nulls(6)},
            {"SELECT LEFT(S, 1), RIGHT(S, 1), LEFT('ab', I), RIGHT('ab', I), CONCAT(S, 'a'), "
             "CONCAT('a', S), S || 'a' FROM N",
             nulls(7)},
            {"SELECT TRIM(S), LTRIM(S), RTRIM(S), REPLACE(S, 'a', 'b'), REPLACE('a', S, 'b'), "
             "REPLACE('a', 'a', S) FROM N",
             nulls(6)},
            {"SELECT ABS(I), CEILING(D), CEIL(D), FLOOR(D), ROUND(D, 1), MOD(I, 2), POWER(I, 2), "
             "SQRT(D), SIGN(I) FROM N",
             nulls(9)},
            {"SELECT YEAR(TS), MONTH(TS), DAY(TS), HOUR(TS), MINUTE(TS), SECOND(TS) FROM N",
             nulls(6)},
            {"SELECT VALUE(S, S), COALESCE(S, S), NULLIF(S, 'a') FROM N", nulls(3)},
            // Values other than NULL keep their results.
            {"SELECT HEX('AB'), HEX(''), HEX(X'00FF'), SOUNDEX('Robert'), SOUNDEX('tymczak') "
             "FROM SYSIBM.SYSDUMMY1",
             {{"4142", "", "00FF", "R163", "T522"}}},
        });
    // SQLite's char() is no form of DB2's CHAR: db2lite refuses it rather than answer with it.
    EXPECT_EQ(fail("SELECT CHAR(I) FROM N").native, -440);
    EXPECT_EQ(query("SELECT CAST(I AS CHAR(3)) FROM N"), nulls(1));
}

TEST_F(db2lite_dml, manual_commit_and_rollback) {
    run("CREATE TABLE M (A INTEGER)");
    ASSERT_EQ(dbc_.set_autocommit(false), SQL_SUCCESS);
    run("INSERT INTO M VALUES (1)");
    ASSERT_EQ(dbc_.end_transaction(false), SQL_SUCCESS);
    EXPECT_EQ(query("SELECT COUNT(*) FROM M"), std::vector<row>{{"0"}});
    run("INSERT INTO M VALUES (2)");
    // A failed statement undoes itself only, not the transaction around it.
    EXPECT_EQ(fail("INSERT INTO M VALUES ('x')").native, -420);
    ASSERT_EQ(dbc_.end_transaction(true), SQL_SUCCESS);
    ASSERT_EQ(dbc_.set_autocommit(true), SQL_SUCCESS);
    EXPECT_EQ(query("SELECT A FROM M"), std::vector<row>{{"2"}});
    // Another connection sees what was committed.
    connection other(env_);
    ASSERT_EQ(other.connect(db_.dsn(), db_.user(), db_.password()), SQL_SUCCESS);
    statement stmt(other);
    ASSERT_EQ(stmt.exec("SELECT A FROM M"), SQL_SUCCESS);
    EXPECT_EQ(stmt.rows(), std::vector<row>{{"2"}});
}

TEST_F(db2lite_dml, disconnect_with_uncommitted_changes_is_refused) {
    connection dbc(env_);
    ASSERT_EQ(dbc.connect(db_.dsn(), db_.user(), db_.password()), SQL_SUCCESS);
    {
        statement stmt(dbc);
        ASSERT_EQ(stmt.exec("CREATE TABLE W (A INTEGER)"), SQL_SUCCESS);
        ASSERT_EQ(dbc.set_autocommit(false), SQL_SUCCESS);
        ASSERT_EQ(stmt.exec("INSERT INTO W VALUES (1)"), SQL_SUCCESS);
    }
    EXPECT_EQ(SQLDisconnect(dbc.handle()), SQL_ERROR);
    EXPECT_EQ(diagnostics(SQL_HANDLE_DBC, dbc.handle())[0].state, "25000");
    ASSERT_EQ(dbc.end_transaction(true), SQL_SUCCESS);
}

}  // namespace
