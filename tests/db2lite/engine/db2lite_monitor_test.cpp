// The connections a database knows: MON_GET_APPLICATION_ID() and MON_GET_APPLICATION_HANDLE()
// name the calling one, TABLE(MON_GET_CONNECTION(handle, member)) lists those connected now
// (all of them for a null handle) to DBADM only, and a connection is gone from the list as
// soon as it ends, by disconnecting or with its process killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "db2lite_test_session.h"

namespace {

using namespace db2lite_client;

class db2lite_monitor : public db2lite_connected {
  protected:
    std::string scalar(connection& dbc, const std::string& sql) {
        statement stmt(dbc);
        EXPECT_EQ(stmt.exec(sql), SQL_SUCCESS) << describe(stmt.diag());
        const auto rows = stmt.rows();
        return rows.size() == 1 && rows[0].size() == 1 && rows[0][0] ? *rows[0][0] : "";
    }

    // The application IDs MON_GET_CONNECTION lists for every connection.
    std::set<std::string> connected_ids() {
        std::set<std::string> ids;
        for (const auto& r : query("SELECT C.APPLICATION_ID FROM TABLE(MON_GET_CONNECTION("
                                   "CAST(NULL AS BIGINT), -2)) AS C")) {
            ids.insert(r.at(0).value_or(""));
        }
        return ids;
    }
};

TEST_F(db2lite_monitor, each_connection_has_its_own_id_and_is_listed_while_connected) {
    const std::string own = scalar(dbc_, "VALUES MON_GET_APPLICATION_ID()");
    EXPECT_EQ(own.rfind("*LOCAL.", 0), 0u) << own;
    std::string other;
    {
        connection second(env_);
        ASSERT_EQ(second.connect(db_.dsn(), db_.user(), db_.password()), SQL_SUCCESS)
            << describe(second.diag());
        other = scalar(second, "VALUES SYSPROC.MON_GET_APPLICATION_ID()");
        EXPECT_NE(other, own);
        EXPECT_EQ(connected_ids(), (std::set<std::string>{own, other}));
    }
    EXPECT_EQ(connected_ids(), std::set<std::string>{own});

    // A handle narrows the list to that connection, as an application finds its own row.
    EXPECT_EQ(query("SELECT APPLICATION_ID, MEMBER, SESSION_AUTH_ID FROM "
                    "TABLE(SYSPROC.MON_GET_CONNECTION(MON_GET_APPLICATION_HANDLE(), -1)) C"),
              (std::vector<row>{{own, "0", "MERVANE"}}));
    EXPECT_TRUE(query("SELECT 1 FROM TABLE(MON_GET_CONNECTION(-5, -2, 0)) AS C").empty());
}

TEST_F(db2lite_monitor, a_connection_whose_process_was_killed_is_no_longer_listed) {
    db_.use_environment();
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(input[0], STDIN_FILENO);
        close(input[1]);
        const std::string command = db2lite_fixture::command_path();
        execl(command.c_str(), command.c_str(), "sql", db_.dsn().c_str(), "--user",
              db_.user().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    const std::string password = db_.password() + "\n";
    ASSERT_EQ(write(input[1], password.data(), password.size()),
              static_cast<ssize_t>(password.size()));
    // The command connects once it has the password; it then waits for statements.
    std::size_t listed = 1;
    for (int attempt = 0; attempt < 200 && listed < 2; ++attempt) {
        usleep(25000);
        listed = connected_ids().size();
    }
    EXPECT_EQ(listed, 2u);

    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(input[1]);
    EXPECT_EQ(connected_ids().size(), 1u);
}

TEST_F(db2lite_monitor, listing_the_connections_needs_dbadm) {
    std::string output;
    ASSERT_EQ(db2lite_fixture::run_command(
                  {"adduser", db_.database_file(), "--user", "clerk", "--iterations", "1000"},
                  "clerk-secret\n", output),
              0)
        << output;
    connection clerk(env_);
    ASSERT_EQ(clerk.connect(db_.dsn(), "clerk", "clerk-secret"), SQL_SUCCESS)
        << describe(clerk.diag());
    EXPECT_FALSE(scalar(clerk, "VALUES MON_GET_APPLICATION_ID()").empty());
    statement list(clerk);
    ASSERT_EQ(list.exec("SELECT * FROM TABLE(MON_GET_CONNECTION(NULL, -2)) AS C"), SQL_ERROR);
    const auto records = list.diag();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].native, -551);
    EXPECT_NE(records[0].message.find("Operation: \"EXECUTE\". Object: "
                                      "\"SYSPROC.MON_GET_CONNECTION\""),
              std::string::npos)
        << records[0].message;
}

}  // namespace
