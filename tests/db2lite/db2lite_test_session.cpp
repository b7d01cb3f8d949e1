// A connected test: a fresh database and one connection per test.
#include "db2lite_test_session.h"

using namespace db2lite_client;

db2lite_connected::db2lite_connected() : dbc_(env_) {}

void db2lite_connected::SetUp() {
    db_.use_environment();
    ASSERT_EQ(dbc_.connect(db_.dsn(), db_.user(), db_.password()), SQL_SUCCESS)
        << describe(dbc_.diag());
}

void db2lite_connected::run(const std::string& sql) {
    statement stmt(dbc_);
    const SQLRETURN rc = stmt.exec(sql);
    EXPECT_TRUE(SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) << sql << "\n" << describe(stmt.diag());
}

std::vector<row> db2lite_connected::query(const std::string& sql) {
    statement stmt(dbc_);
    const SQLRETURN rc = stmt.exec(sql);
    EXPECT_TRUE(SQL_SUCCEEDED(rc)) << sql << "\n" << describe(stmt.diag());
    return SQL_SUCCEEDED(rc) ? stmt.rows() : std::vector<row>{};
}

diagnostic db2lite_connected::fail(const std::string& sql) {
    statement stmt(dbc_);
    const SQLRETURN rc = stmt.exec(sql);
    EXPECT_EQ(rc, SQL_ERROR) << sql;
    const auto records = stmt.diag();
    return records.empty() ? diagnostic{} : records[0];
}

std::string message_state(const std::string& message) {
    const auto at = message.rfind("SQLSTATE=");
    return at == std::string::npos ? std::string() : message.substr(at + 9, 5);
}

void run_script(connection& dbc, const std::vector<db2_step>& steps) {
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sql);
        statement stmt(dbc);
        const SQLRETURN rc = stmt.exec(step.sql);
        const auto records = stmt.diag();
        if (step.sqlcode == 0) {
            EXPECT_TRUE(rc == SQL_SUCCESS || rc == SQL_NO_DATA) << describe(records);
            continue;
        }
        EXPECT_EQ(rc, step.sqlcode > 0 ? SQL_SUCCESS_WITH_INFO : SQL_ERROR);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].native, step.sqlcode) << records[0].message;
        EXPECT_EQ(message_state(records[0].message), step.sqlstate) << records[0].message;
        EXPECT_EQ(records[0].message.rfind("[db2lite] SQL", 0), 0u) << records[0].message;
    }
}

void check_answers(connection& dbc, const std::vector<db2_answer>& answers) {
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.sql);
        statement stmt(dbc);
        const SQLRETURN rc = stmt.exec(answer.sql);
        ASSERT_EQ(rc, SQL_SUCCESS) << describe(stmt.diag());
        EXPECT_EQ(stmt.rows(), answer.rows);
    }
}
