// Runs that cannot start: the error is printed, nothing is converted and the exit code
// tells the script that ran the agent.
#include <gtest/gtest.h>

#include "e2e_agent.h"
#include "e2e_catalog.h"
#include "support_fixtures.h"

namespace {

std::string password_mdb() {
    return corpus_fixture("mdb-reader/password/V2003_with-password.mdb");
}

struct refused_run_case {
    const char* what;
    std::vector<std::string> arguments;
    // Standard output as a whole: the error policy's report.
    std::string out;
    friend void PrintTo(const refused_run_case& c, std::ostream* os) { *os << c.what; }
};

class refused_run_test : public ::testing::TestWithParam<refused_run_case> {};

TEST_P(refused_run_test, reports_the_error_converts_nothing_and_exits_with_255) {
    const refused_run_case& c = GetParam();
    agent_destination destination;
    // The case table is built before any test runs, so the fixture's path is put in here,
    // where a missing fixtures folder fails the test with the path it looked for.
    std::vector<std::string> arguments = {"--src=" + password_mdb()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back("--schema=refused");
    arguments.push_back("--tab_file=" + destination.table_list("t.txt", {"Table1"}));
    arguments.push_back("--dest=" + destination.database().dsn());
    arguments.push_back("--user=" + destination.database().user());
    const process_result result = destination.run(arguments);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.out, c.out + summary_line(0, 0, 0, 0, 0));
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(catalog_tables(destination.session(), "REFUSED").empty());
}

const std::string right_db2_password = db2lite_fixture::options().password;

INSTANTIATE_TEST_SUITE_P(
    runs, refused_run_test,
    ::testing::Values(refused_run_case{"wrong_db2_password",
                                       {"--accp=password", "--pswd=wrong"},
                                       "Error:\nIncorrect username or password\n"},
                      refused_run_case{"wrong_access_password",
                                       {"--accp=wrong", "--pswd=" + right_db2_password},
                                       "Error:\nNot a valid password.\n"},
                      refused_run_case{"missing_access_password",
                                       {"--pswd=" + right_db2_password},
                                       "Error:\nNot a valid password.\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(password_test, the_right_access_password_converts) {
    agent_destination destination;
    const process_result result =
        destination.convert({"--src=" + password_mdb(), "--accp=password", "--schema=opened",
                             "--tab_file=" + destination.table_list("t.txt", {"Table1"})});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(row_count(destination.session(), "OPENED", "Table1"), 3);
}

}  // namespace
