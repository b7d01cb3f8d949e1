// The base of db2lite's tests that run SQL through one connection.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db2lite_fixture.h"
#include "db2lite_odbc_client.h"

// A test with a fresh db2lite database and one connection to it through unixODBC.
class db2lite_connected : public ::testing::Test {
  protected:
    db2lite_connected();
    void SetUp() override;

    // SQL that must succeed (SQL_SUCCESS, SQL_SUCCESS_WITH_INFO or SQL_NO_DATA).
    void run(const std::string& sql);
    // The rows of a query that must succeed.
    std::vector<db2lite_client::row> query(const std::string& sql);
    // SQL that must fail: its first diagnostic record.
    db2lite_client::diagnostic fail(const std::string& sql);

    db2lite_fixture db_;
    db2lite_client::environment env_;
    db2lite_client::connection dbc_;
};

// One step of a script of DB2 behaviours: a statement and the SQLCODE it ends with (0 for
// success, a positive code for a warning) and the SQLSTATE DB2's message shows.
struct db2_step {
    const char* sql;
    int sqlcode;
    const char* sqlstate;
};

// Runs the steps in order on `dbc`, checking each outcome.
void run_script(db2lite_client::connection& dbc, const std::vector<db2_step>& steps);

// A query and the rows DB2 answers it with, in their order (NULL: nullopt).
struct db2_answer {
    const char* sql;
    std::vector<db2lite_client::row> rows;
};

// Runs each query on `dbc` and compares its rows.
void check_answers(db2lite_client::connection& dbc, const std::vector<db2_answer>& answers);

// The SQLSTATE inside a DB2 message ("...  SQLSTATE=42704").
std::string message_state(const std::string& message);
