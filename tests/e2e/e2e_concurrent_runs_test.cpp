// Two runs of the agent into one schema at the same time. A run leaves alone a table another
// run is copying into (its remark names that run's connection, which DB2 still lists), and
// however their statements interleave, neither run claims more than it did: a run that
// exits with 0 converted every row of its tables, and one that lost a race says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "e2e_agent.h"
#include "e2e_catalog.h"

namespace {

// The destination's data source again under another name, each round trip delayed by
// `milliseconds`: a run through it is still copying when a second run comes.
std::string slow_data_source(const agent_destination& destination, int milliseconds) {
    const std::string dsn = destination.database().dsn();
    const std::string ini = destination.database().folder() + "/odbc.ini";
    std::ifstream in(ini);
    std::string line;
    std::string section;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + dsn + "]";
            continue;
        }
        if (inside && !line.empty()) {
            section += line + "\n";
        }
    }
    const std::string slow = dsn + "_SLOW";
    std::ofstream(ini, std::ios::app) << "\n[" << slow << "]\n"
                                      << section << "RoundTripDelay=" << milliseconds << "\n";
    return slow;
}

TEST(concurrent_runs, a_second_run_leaves_a_table_another_run_is_copying_alone) {
    agent_destination destination;
    const std::vector<std::string> arguments = {
        "--src=" + fixture_path("big.mdb"),
        "--schema=big",
        "--mode=0",
        "--tab_file=" + destination.table_list("t.txt", {"Facts"}),
        "--user=" + destination.database().user(),
        "--pswd=" + destination.database().password()};
    odbc_session& db = destination.session();
    std::vector<std::string> slow = arguments;
    slow.push_back("--dest=" + slow_data_source(destination, 1));
    const std::unique_ptr<started_process> first = destination.start(slow);
    // The second starts once the first has made its table and is copying into it.
    while (!first->ended() &&
           db.scalar("SELECT COUNT(*) FROM SYSCAT.TABLES WHERE TABSCHEMA = 'BIG' AND "
                     "REMARKS LIKE 'Unfinished copy (application %'") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(first->ended()) << first->wait().out;
    std::vector<std::string> again = arguments;
    again.push_back("--dest=" + destination.database().dsn());
    const process_result second = destination.run(again);
    const process_result first_result = first->wait();

    // Nothing converted: the run's exit code says so.
    EXPECT_EQ(second.exit_code, 255) << second.out << second.err;
    const std::string refusal =
        "Facts: Another conversion is copying rows into the DB2 table Facts now (DB2 application "
        "*LOCAL.";
    EXPECT_NE(second.out.find(refusal), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("): the table is left as it is."), std::string::npos) << second.out;
    EXPECT_NE(second.out.find(summary_line(0, 1, 0, 0, 0)), std::string::npos) << second.out;

    EXPECT_EQ(first_result.exit_code, 0) << first_result.out << first_result.err;
    EXPECT_NE(first_result.out.find(summary_line(1, 0, 0, 300000, 0)), std::string::npos)
        << first_result.out;
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM BIG.\"Facts\""), 300000);
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT \"ID\") FROM BIG.\"Facts\""), 300000);
}

TEST(concurrent_runs, two_first_runs_at_once_both_find_the_schema) {
    agent_destination destination;
    const std::vector<std::string> arguments = {
        "--src=" + fixture_path("rows.mdb"), "--schema=twice", "--mode=3",
        "--tab_file=" + destination.table_list("t.txt", {"Gaps", "T100", "T250"})};
    const std::unique_ptr<started_process> one = destination.start_convert(arguments);
    const std::unique_ptr<started_process> other = destination.start_convert(arguments);
    const process_result one_result = one->wait();
    const process_result other_result = other->wait();

    for (const process_result* result : {&one_result, &other_result}) {
        // Losing the race to create the schema is no error. Losing the race for a table is
        // one, said as such: the other run made or holds it.
        EXPECT_EQ(result->out.find("\"SCHEMA\""), std::string::npos) << result->out;
        EXPECT_EQ(result->out.find("CREATE SCHEMA"), std::string::npos) << result->out;
    }
    // A table either landed with its rows once (appended twice, the key refuses the second
    // copy), or both runs said they could not make it: the other run made or held it.
    odbc_session& db = destination.session();
    const std::vector<std::string> landed = catalog_tables(db, "TWICE");
    for (const auto& [table, rows] : std::vector<std::pair<std::string, std::int64_t>>{
             {"Gaps", 4}, {"T100", 100}, {"T250", 250}}) {
        if (std::find(landed.begin(), landed.end(), table) != landed.end()) {
            if (table != "Gaps") {
                EXPECT_EQ(row_count(db, "TWICE", table), rows) << table;
            }
        } else {
            for (const process_result* result : {&one_result, &other_result}) {
                EXPECT_NE(result->out.find(table + ":"), std::string::npos)
                    << table << " is missing, yet this run said nothing of it:\n"
                    << result->out;
            }
        }
    }
}

}  // namespace
