#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "db2/cli/db2_diagnostics.h"
#include "db2/cli/db2_exception.h"
#include "db2/cli/db2_statement.h"
#include "db2_test_database.h"
#include "support_trace_capture.h"
#include "tk/text/tk_utf.h"

namespace {

std::string failure_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const db2_exception& e) {
        return e.message();
    }
    return "no failure";
}

TEST(db2_engine_connection, connects_once_more_after_disconnecting_and_never_traces_the_password) {
    db2lite_fixture fixture;
    fixture.use_environment();
    const trace_capture trace;
    db2_engine engine;
    const std::u16string dsn = db2_test_wide(fixture.dsn());
    const std::u16string user = db2_test_wide(fixture.user());
    const std::u16string password = db2_test_wide(fixture.password());
    engine.connect(dsn, user, password);
    EXPECT_TRUE(engine.connected());
    engine.connect(dsn, user, password);
    EXPECT_TRUE(engine.connected());
    EXPECT_EQ(engine.database(), dsn);
    EXPECT_TRUE(
        trace.has_line("db2_engine::connect(" + fixture.dsn() + "," + fixture.user() + ",***)"));
    EXPECT_TRUE(trace.has_line("Connection was established already - disconnecting..."));
    EXPECT_TRUE(trace.has_line("The connection has been established"));
    const auto database = engine.open_db(u"MRV", user, password);
    EXPECT_TRUE(trace.has_line("db2_engine::open_db( MRV, " + fixture.user() + ", *** )"));
    EXPECT_EQ(trace.text().find(fixture.password()), std::string::npos);
}

TEST(db2_engine_connection, refused_connections_get_the_fixed_texts) {
    db2lite_fixture fixture;
    fixture.use_environment();
    db2_engine engine;
    const std::u16string dsn = db2_test_wide(fixture.dsn());
    const std::u16string user = db2_test_wide(fixture.user());

    EXPECT_EQ(failure_of([&] { engine.connect(dsn, user, u"wrong"); }),
              "Incorrect username or password");
    EXPECT_FALSE(engine.connected());
    // The driver manager puts its own prefix before the driver's text: the native code
    // chooses the text, not the message.
    const std::vector<db2_diag_record> records =
        db2_read_diagnostics(SQL_HANDLE_DBC, engine.handle());
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].native_error, -30082);
    EXPECT_EQ(tk_utf16_to_utf8(records[0].message).rfind("[unixODBC]", 0), 0u)
        << tk_utf16_to_utf8(records[0].message);

    std::filesystem::remove(fixture.database_file());
    EXPECT_EQ(failure_of([&] { engine.connect(dsn, user, db2_test_wide(fixture.password())); }),
              "Cannot connect to DB2 server. Check to verify that DB2 server is launched and "
              "allows connection.");
    EXPECT_FALSE(engine.connected());
    EXPECT_TRUE(engine.database().empty());
}

TEST(db2_engine_schemas, are_created_upper_case_and_found_exactly) {
    db2lite_fixture fixture;
    fixture.use_environment();
    db2_engine engine;
    EXPECT_EQ(failure_of([&] { engine.get_contents(); }), "Not connected to DB2 server");
    engine.connect(db2_test_wide(fixture.dsn()), db2_test_wide(fixture.user()),
                   db2_test_wide(fixture.password()));
    EXPECT_FALSE(engine.is_schema_exist(u"SALES"));
    engine.create_schema(u"Sales");
    engine.create_schema(u"my\"s");
    const std::vector<std::string> log = fixture.statement_log();
    EXPECT_TRUE(db2_test_logged(log, "CREATE SCHEMA \"SALES\""));
    EXPECT_TRUE(db2_test_logged(log, "CREATE SCHEMA \"MY\"\"S\""));
    // A schema without tables exists too: creating it again would fail.
    EXPECT_TRUE(engine.is_schema_exist(u"SALES"));
    EXPECT_FALSE(engine.is_schema_exist(u"sales"));
    EXPECT_TRUE(engine.is_schema_exist(u"MY\"S"));

    engine.execute(u"CREATE TABLE \"SALES\".\"T1\" (\"A\" INTEGER)");
    engine.execute(u"CREATE TABLE \"SALES\".\"T2\" (\"A\" INTEGER)");
    const std::vector<std::u16string> schemas = engine.get_contents();
    EXPECT_EQ(std::count(schemas.begin(), schemas.end(), u"SALES"), 2);
    EXPECT_TRUE(engine.is_schema_exist(u"SALES"));
    EXPECT_FALSE(engine.is_schema_exist(u"sales"));

    std::vector<std::u16string> tables;
    engine.find_tables(u"SALES", u"%", tables);
    EXPECT_EQ(tables, (std::vector<std::u16string>{u"T1", u"T2"}));
}

TEST(db2_engine_statements, count_rows_and_cut_server_messages) {
    db2_test_database db;
    db.run(u"CREATE TABLE \"MRV\".\"T\" (\"A\" INTEGER NOT NULL)");
    db.run(u"INSERT INTO \"MRV\".\"T\" VALUES (1), (2), (3)");
    EXPECT_EQ(db.engine.get_records_count(u"\"MRV\".\"T\""), 3);
    EXPECT_EQ(db.engine.get_records_count(u"\"MRV\".\"MISSING\""), 0);

    // "[db2lite] SQL0204N  "MRV.MISSING" is an undefined name.  SQLSTATE=42704": from the
    // blank after the message code up to SQLSTATE.
    EXPECT_EQ(failure_of([&] { db.engine.execute(u"SELECT * FROM \"MISSING\""); }),
              "  \"MRV.MISSING\" is an undefined name.  ");
}

TEST(db2_engine_statements, join_the_texts_of_several_diagnostic_records) {
    db2_test_database db;
    db.run(u"CREATE TABLE \"MRV\".\"T\" (\"A\" INTEGER NOT NULL)");
    // Two rows of an array refused one by one give two records.
    db2_statement statement(db.engine.handle());
    const SQLHSTMT h = statement.handle();
    ASSERT_EQ(
        SQLPrepareW(h, db2_sqlw(std::u16string(u"INSERT INTO \"T\" (\"A\") VALUES (?)")), SQL_NTS),
        SQL_SUCCESS);
    SQLINTEGER values[2] = {0, 0};
    SQLLEN indicators[2] = {SQL_NULL_DATA, SQL_NULL_DATA};
    SQLSetStmtAttrW(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(2), SQL_IS_UINTEGER);
    SQLSetStmtAttrW(h, SQL_ATTR_PARAMOPT_ATOMIC, reinterpret_cast<SQLPOINTER>(0), SQL_IS_INTEGER);
    SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, values, 4, indicators);
    const SQLRETURN code = SQLExecute(h);
    ASSERT_NE(code, SQL_SUCCESS);
    const std::vector<db2_diag_record> records = db2_read_diagnostics(SQL_HANDLE_STMT, h);
    ASSERT_EQ(records.size(), 2u);
    const std::string one = db2_diag_text(records[0]);
    const std::string two = db2_diag_text(records[1]);
    EXPECT_EQ(one.rfind("  Assignment of a NULL value to a NOT NULL column", 0), 0u) << one;
    EXPECT_EQ(failure_of([&] { db2_check_err(code, SQL_HANDLE_STMT, h); }), one + two);
}

}  // namespace
