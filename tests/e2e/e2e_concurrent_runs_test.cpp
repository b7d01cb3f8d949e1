// Two runs of the agent into one schema at the same time. However their statements
// interleave, no row is lost and neither run claims more than it did: a run that exits
// with 0 converted every row of its tables, and one that lost a race says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

#include "e2e_agent.h"
#include "e2e_catalog.h"

namespace {

// A run that exits with 0 has landed every row and had none refused.
void expect_an_honest_verdict(const process_result& result, long long rows) {
    const std::regex summary(
        "Summary: [0-9]+ tables converted, [0-9]+ failed, [0-9]+ skipped; "
        "([0-9]+) rows landed, ([0-9]+) refused\n$");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.out, match, summary)) << result.out << result.err;
    if (result.exit_code == 0) {
        EXPECT_EQ(match[1].str(), std::to_string(rows));
        EXPECT_EQ(match[2].str(), "0");
    } else {
        EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    }
}

TEST(concurrent_runs, a_second_run_over_a_table_being_converted_loses_no_row) {
    agent_destination destination;
    const std::vector<std::string> arguments = {
        "--src=" + fixture_path("big.mdb"), "--schema=big", "--mode=0",
        "--tab_file=" + destination.table_list("t.txt", {"Facts"})};
    odbc_session& db = destination.session();
    const std::unique_ptr<started_process> first = destination.start_convert(arguments);
    // The second starts once the first has rows in its table.
    while (!first->ended() &&
           db.scalar("SELECT COUNT(*) FROM SYSCAT.TABLES WHERE TABSCHEMA = 'BIG'") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::unique_ptr<started_process> second = destination.start_convert(arguments);
    const process_result first_result = first->wait();
    const process_result second_result = second->wait();

    expect_an_honest_verdict(first_result, 300000);
    expect_an_honest_verdict(second_result, 300000);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM BIG.\"Facts\""), 300000)
        << first_result.out << second_result.out;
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
