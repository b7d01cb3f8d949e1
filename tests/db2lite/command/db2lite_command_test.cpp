// The db2lite command: creating databases and users, registering data sources, running SQL.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "db2lite_fixture.h"
#include "db2lite_odbc_client.h"

namespace {

using namespace db2lite_client;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(db2lite_command, create_refuses_an_existing_file_and_an_empty_password) {
    db2lite_fixture db;
    const std::string before = read_file(db.database_file());
    std::string output;
    EXPECT_EQ(db2lite_fixture::run_command({"create", db.database_file(), "--user", "x"},
                                           "pw\npw\n", output),
              1);
    EXPECT_NE(output.find("already exists"), std::string::npos) << output;
    EXPECT_EQ(read_file(db.database_file()), before);
    EXPECT_EQ(db2lite_fixture::run_command({"create", db.folder() + "/new.db", "--user", "x"}, "\n",
                                           output),
              2);
    EXPECT_NE(output.find("password is empty"), std::string::npos) << output;
    EXPECT_EQ(db2lite_fixture::run_command({"create", db.folder() + "/new.db"}, "pw\n", output), 2);
    EXPECT_NE(output.find("--user is required"), std::string::npos) << output;
}

TEST(db2lite_command, password_is_kept_only_as_a_salted_hash) {
    db2lite_fixture::options options;
    options.password = "a-rather-memorable-password";
    db2lite_fixture db(options);
    const std::string bytes = read_file(db.database_file());
    EXPECT_EQ(bytes.find(options.password), std::string::npos);
    EXPECT_EQ(read_file(db.folder() + "/odbc.ini").find(options.password), std::string::npos);
}

TEST(db2lite_command, adduser_adds_a_user_who_can_connect) {
    db2lite_fixture db;
    db.use_environment();
    std::string output;
    ASSERT_EQ(db2lite_fixture::run_command(
                  {"adduser", db.database_file(), "--user", "reader", "--iterations", "1000"},
                  "second-secret\n", output),
              0)
        << output;
    EXPECT_EQ(db2lite_fixture::run_command({"adduser", db.database_file(), "--user", "READER"},
                                           "other\n", output),
              1);
    EXPECT_NE(output.find("already exists"), std::string::npos) << output;
    environment env;
    connection dbc(env);
    ASSERT_EQ(dbc.connect(db.dsn(), "reader", "second-secret"), SQL_SUCCESS)
        << describe(dbc.diag());
    statement stmt(dbc);
    ASSERT_EQ(stmt.exec("VALUES CURRENT SCHEMA"), SQL_SUCCESS);
    EXPECT_EQ(stmt.rows(), std::vector<row>{{"READER"}});
}

TEST(db2lite_command, register_keeps_the_other_data_sources) {
    db2lite_fixture db;
    {
        std::ofstream ini(db.folder() + "/odbc.ini", std::ios::app);
        ini << "[OTHER]\nDriver=/somewhere/else.so\nDatabase=keep-me\n\n";
    }
    std::string output;
    ASSERT_EQ(
        db2lite_fixture::run_command({"register", "SECOND", db.database_file(), "--dir",
                                      db.folder(), "--driver", db2lite_fixture::driver_path()},
                                     "", output),
        0)
        << output;
    const std::string ini = read_file(db.folder() + "/odbc.ini");
    EXPECT_NE(ini.find("[OTHER]\nDriver=/somewhere/else.so\nDatabase=keep-me"), std::string::npos)
        << ini;
    EXPECT_NE(ini.find("[" + db.dsn() + "]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[SECOND]\nDescription=db2lite database\nDriver=" +
                       db2lite_fixture::driver_path() + "\nDatabase=" + db.database_file()),
              std::string::npos)
        << ini;
    EXPECT_EQ(db2lite_fixture::run_command(
                  {"register", "BAD[NAME", db.database_file(), "--dir", db.folder()}, "", output),
              1);
}

TEST(db2lite_command, sql_runs_statements_and_reports_failures) {
    db2lite_fixture db;
    db.use_environment();
    std::string output;
    const std::string script = db.password() +
                               "\n"
                               "CREATE TABLE T (ID INTEGER, NAME VARCHAR(10));\n"
                               "INSERT INTO T VALUES (1, 'one'),\n"
                               "                     (2, NULL);\n"
                               "SELECT ID, NAME FROM T ORDER BY ID;\n";
    ASSERT_EQ(db2lite_fixture::run_command({"sql", db.dsn(), "--user", db.user()}, script, output),
              0)
        << output;
    EXPECT_NE(output.find("2 row(s) affected"), std::string::npos) << output;
    EXPECT_NE(output.find("1           one"), std::string::npos) << output;
    EXPECT_NE(output.find("2           -"), std::string::npos) << output;
    EXPECT_NE(output.find("2 record(s) selected."), std::string::npos) << output;
    EXPECT_EQ(db2lite_fixture::run_command({"sql", db.dsn(), "--user", db.user()},
                                           db.password() + "\nSELECT * FROM NOPE;\n", output),
              1);
    EXPECT_NE(output.find("SQL0204N  \"MERVANE.NOPE\" is an undefined name."), std::string::npos)
        << output;
    EXPECT_EQ(db2lite_fixture::run_command({"sql", db.dsn(), "--user", db.user()},
                                           "wrong\nVALUES 1;\n", output),
              1);
    EXPECT_NE(output.find("SQL30082N"), std::string::npos) << output;
    EXPECT_EQ(output.find("wrong"), std::string::npos) << output;
}

}  // namespace
