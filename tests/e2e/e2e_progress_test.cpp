// A table's live row count: on a terminal the agent redraws it in place while the table is
// copied and wipes it before the next line; a pipe sees only the usual lines.
#include <gtest/gtest.h>

#include "e2e_agent.h"
#include "e2e_terminal.h"
#include "support_fixtures.h"

namespace {

std::vector<std::string> big_run(const agent_destination& destination, const std::string& schema) {
    return {"--src=" + fixture_path("big.mdb"), "--dest=" + destination.database().dsn(),
            "--user=" + destination.database().user(), "--schema=" + schema,
            "--tab_file=" + destination.table_list("t.txt", {"Facts"})};
}

TEST(progress_test, a_terminal_sees_a_live_count_that_the_next_line_wipes) {
    agent_destination destination;
    terminal_agent agent(
        big_run(destination, "LIVE"),
        agent_environment(destination, {"MRV_DB2_PASSWORD=" + destination.database().password()}),
        destination.folder().path());
    EXPECT_EQ(agent.finish(), 0) << agent.screen();
    const std::string& screen = agent.screen();
    const std::size_t table = screen.find("Converting table Facts(300000 records)\r\n");
    const std::size_t count = screen.find(" of 300000 rows, ");
    const std::size_t wiped = screen.find("\r\033[KSummary: 1 tables converted");
    ASSERT_NE(table, std::string::npos) << screen;
    ASSERT_NE(count, std::string::npos) << screen;
    EXPECT_LT(table, count);
    EXPECT_NE(wiped, std::string::npos) << screen;
    EXPECT_NE(screen.find(" rows/s\033[K"), std::string::npos) << screen;
}

TEST(progress_test, a_pipe_sees_no_live_count) {
    agent_destination destination;
    const process_result result =
        destination.convert({"--src=" + fixture_path("big.mdb"), "--schema=PIPED",
                             "--tab_file=" + destination.table_list("t.txt", {"Facts"})});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Converting database " + fixture_path("big.mdb") +
                              "(1 tables)\nConverting table Facts(300000 records)\n" +
                              summary_line(1, 0, 0, 300000, 0));
}

}  // namespace
