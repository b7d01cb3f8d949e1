// A run killed (SIGKILL) while it copies big.mdb's Facts leaves a table whose remark says
// its copy did not finish; the next run, in any mode, ends with every row once and the
// AutoNumber's identity in place, generating keys above the largest one.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "e2e_agent.h"
#include "e2e_catalog.h"

namespace {

constexpr std::int64_t facts_rows = 300000;

std::optional<std::string> facts_remark(odbc_session& db) {
    const db_result result =
        db.query("SELECT REMARKS FROM SYSCAT.TABLES WHERE TABSCHEMA = 'BIG' AND TABNAME = 'Facts'");
    if (result.rows.empty() || result.rows[0][0].is_null()) {
        return std::nullopt;
    }
    return result.rows[0][0].text_value;
}

std::int64_t facts_count(odbc_session& db) {
    return db.scalar("SELECT COUNT(*) FROM BIG.\"Facts\"");
}

struct killed_run_case {
    const char* moment;
    // Whether the run is to be killed now.
    std::function<bool(odbc_session&)> reached;
    int rerun_mode;
    friend void PrintTo(const killed_run_case& c, std::ostream* os) {
        *os << c.moment << ", then mode " << c.rerun_mode;
    }
};

class killed_run_test : public ::testing::TestWithParam<killed_run_case> {};

TEST_P(killed_run_test, is_mended_by_the_next_run) {
    const killed_run_case& c = GetParam();
    agent_destination destination;
    const std::string list = destination.table_list("t.txt", {"Facts"});
    const std::vector<std::string> arguments = {"--src=" + fixture_path("big.mdb"), "--schema=big",
                                                "--tab_file=" + list};
    odbc_session& db = destination.session();
    {
        std::vector<std::string> first = arguments;
        first.push_back("--mode=0");
        const std::unique_ptr<started_process> run = destination.start_convert(first);
        while (!run->ended() && !c.reached(db)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(run->ended())
            << "the run ended before it could be killed: " << run->wait().out;
        run->signal(SIGKILL);
        EXPECT_EQ(run->wait().exit_code, 1000 + SIGKILL);
    }
    // The remark names the killed run's connection, which DB2 no longer lists.
    const std::string left = facts_remark(db).value_or("");
    EXPECT_EQ(left.rfind("Unfinished copy (application *LOCAL.", 0), 0u) << left;
    EXPECT_TRUE(left.ends_with(") of Access table: Facts")) << left;
    const std::int64_t landed_before = facts_count(db);
    EXPECT_LT(landed_before, facts_rows);

    std::vector<std::string> again = arguments;
    again.push_back("--mode=" + std::to_string(c.rerun_mode));
    const process_result rerun = destination.convert(again);
    const bool appends = c.rerun_mode == 1 || c.rerun_mode == 3;
    // Appending, the rows the killed run left are refused by the primary key.
    EXPECT_EQ(rerun.exit_code, appends && landed_before > 0 ? 1 : 0) << rerun.err;
    const std::string notice =
        appends             ? "Appending to table Facts, whose copy an earlier run did not finish\n"
        : c.rerun_mode == 2 ? "Table Facts was made again: an earlier run did not finish its copy\n"
                            : "";
    EXPECT_EQ(rerun.out.find("Converting table Facts(300000 records)\n" + notice),
              rerun.out.find("Converting table"));
    const std::int64_t refused = appends ? landed_before : 0;
    EXPECT_NE(rerun.out.find(summary_line(1, 0, 0, facts_rows - refused, refused)),
              std::string::npos)
        << rerun.out.substr(rerun.out.size() > 400 ? rerun.out.size() - 400 : 0);

    EXPECT_EQ(facts_count(db), facts_rows);
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT \"ID\") FROM BIG.\"Facts\""), facts_rows);
    EXPECT_EQ(facts_remark(db), "Copy of Access table: Facts");
    const std::vector<catalog_column> columns = catalog_columns(db, "BIG", "Facts");
    ASSERT_FALSE(columns.empty());
    EXPECT_TRUE(columns[0].identity);
    db.execute("INSERT INTO BIG.\"Facts\" (\"Label\") VALUES ('after')");
    EXPECT_EQ(db.scalar("SELECT \"ID\" FROM BIG.\"Facts\" WHERE \"Label\" = 'after'"),
              facts_rows + 1);
}

bool created(odbc_session& db) {
    return facts_remark(db).has_value();
}

bool rows_at_least(odbc_session& db, std::int64_t rows) {
    return created(db) && facts_count(db) >= rows;
}

INSTANTIATE_TEST_SUITE_P(
    big, killed_run_test,
    ::testing::Values(
        killed_run_case{"as the table is made", created, 3},
        killed_run_case{"a third in", [](odbc_session& db) { return rows_at_least(db, 100000); },
                        1},
        killed_run_case{"most of the way",
                        [](odbc_session& db) { return rows_at_least(db, 250000); }, 2},
        killed_run_case{"a third in, overwritten",
                        [](odbc_session& db) { return rows_at_least(db, 100000); }, 0}));

}  // namespace
