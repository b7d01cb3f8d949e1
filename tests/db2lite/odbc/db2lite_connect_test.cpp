// Connecting through unixODBC: authentication against the users in the database file,
// DB2's errors for a refused connection, data sources with and without odbc.ini.
#include <gtest/gtest.h>

#include <cstdio>

#include "db2lite_fixture.h"
#include "db2lite_odbc_client.h"

namespace {

using namespace db2lite_client;

TEST(db2lite_connect, registered_data_source_accepts_the_user_and_password) {
    db2lite_fixture db;
    db.use_environment();
    environment env;
    connection dbc(env);
    ASSERT_EQ(dbc.connect(db.dsn(), db.user(), db.password()), SQL_SUCCESS) << describe(dbc.diag());
    statement stmt(dbc);
    ASSERT_EQ(stmt.exec("SELECT CURRENT SCHEMA, USER FROM SYSIBM.SYSDUMMY1"), SQL_SUCCESS)
        << describe(stmt.diag());
    const auto rows = stmt.rows();
    ASSERT_EQ(rows.size(), 1u);
    // The authorization ID, upper-cased, is also the initial CURRENT SCHEMA.
    EXPECT_EQ(rows[0][0], "MERVANE");
    EXPECT_EQ(rows[0][1], "MERVANE");
}

struct refusal {
    const char* name;
    std::string user;
    std::string password;
    bool remove_file;
    SQLINTEGER native;
    const char* text;
};

class db2lite_refused_connection : public ::testing::TestWithParam<refusal> {};

TEST_P(db2lite_refused_connection, fails_with_db2_error_and_no_password_in_it) {
    const refusal& r = GetParam();
    db2lite_fixture db;
    db.use_environment();
    if (r.remove_file) {
        std::remove(db.database_file().c_str());
    }
    environment env;
    connection dbc(env);
    EXPECT_EQ(dbc.connect(db.dsn(), r.user.empty() ? db.user() : r.user,
                          r.password.empty() ? db.password() : r.password),
              SQL_ERROR);
    const auto records = dbc.diag();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].state, "08001");
    EXPECT_EQ(records[0].native, r.native);
    EXPECT_NE(records[0].message.find(r.text), std::string::npos) << records[0].message;
    for (const auto& record : records) {
        EXPECT_EQ(record.message.find(db.password()), std::string::npos);
        EXPECT_EQ(record.message.find("wrong-password"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    db2lite_connect, db2lite_refused_connection,
    ::testing::Values(refusal{"wrong_password", "", "wrong-password", false, -30082,
                              "[db2lite] SQL30082N  Security processing failed with reason \"24\" "
                              "(\"USERNAME AND/OR PASSWORD INVALID\").  SQLSTATE=08001"},
                      refusal{"unknown_user", "nobody", "", false, -30082, "SQL30082N"},
                      refusal{"missing_database", "", "", true, -1032,
                              "[db2lite] SQL1032N  No start database manager command was issued.  "
                              "SQLSTATE=57019"}),
    [](const ::testing::TestParamInfo<refusal>& info) { return info.param.name; });

TEST(db2lite_connect, user_names_ignore_case_and_passwords_do_not) {
    db2lite_fixture db;
    db.use_environment();
    environment env;
    {
        connection dbc(env);
        EXPECT_EQ(dbc.connect(db.dsn(), "mervane", db.password()), SQL_SUCCESS)
            << describe(dbc.diag());
    }
    connection dbc(env);
    std::string upper = db.password();
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(dbc.connect(db.dsn(), db.user(), upper), SQL_ERROR);
}

TEST(db2lite_connect, dsn_less_connection_string_needs_no_configuration) {
    db2lite_fixture db;
    environment env;
    connection dbc(env);
    std::string completed;
    ASSERT_TRUE(SQL_SUCCEEDED(dbc.driver_connect(db.connection_string(), &completed)))
        << describe(dbc.diag());
    // The completed string gives back what identifies the data source, never the password.
    EXPECT_NE(completed.find("DATABASE=" + db.database_file()), std::string::npos) << completed;
    EXPECT_EQ(completed.find(db.password()), std::string::npos) << completed;
}

TEST(db2lite_connect, connect_type_set_before_connecting_is_replayed) {
    db2lite_fixture db;
    db.use_environment();
    environment env;
    connection dbc(env);
    // DB2's connect type attribute (1255), concurrent transactions, as the DB2 side sets it.
    ASSERT_EQ(
        SQLSetConnectAttrW(dbc.handle(), 1255, reinterpret_cast<SQLPOINTER>(1), SQL_IS_INTEGER),
        SQL_SUCCESS);
    ASSERT_EQ(dbc.connect(db.dsn(), db.user(), db.password()), SQL_SUCCESS) << describe(dbc.diag());
    SQLINTEGER value = 0;
    ASSERT_EQ(SQLGetConnectAttrW(dbc.handle(), 1255, &value, SQL_IS_INTEGER, nullptr), SQL_SUCCESS);
    EXPECT_EQ(value, 1);
}

TEST(db2lite_connect, statement_log_keeps_every_statement_text_exactly) {
    db2lite_fixture db;
    db.use_environment();
    environment env;
    connection dbc(env);
    ASSERT_EQ(dbc.connect(db.dsn(), db.user(), db.password()), SQL_SUCCESS);
    statement stmt(dbc);
    const std::vector<std::string> sent = {
        "CREATE TABLE T1 (A INTEGER)",
        "INSERT INTO T1 VALUES (1)",
        "SELECT A\nFROM T1 -- a comment\\",
        "SELECT NOTHING FROM NOWHERE",
    };
    for (const auto& sql : sent) {
        stmt.exec(sql);
    }
    EXPECT_EQ(db.statement_log(), sent);
    db.clear_statement_log();
    stmt.exec("VALUES 1");
    EXPECT_EQ(db.statement_log(), std::vector<std::string>{"VALUES 1"});
}

}  // namespace
