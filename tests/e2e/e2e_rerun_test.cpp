// A conversion run again into the same schema finds the tables the first run made, also
// those whose names had to be made safe (Order Details -> Order_Details), by the remark
// each one carries; every mode then acts on that table instead of making another copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "e2e_agent.h"
#include "e2e_catalog.h"

namespace {

const std::vector<std::string> names_tables = {"Order Details",
                                               "2ndQuarter",
                                               "Quarterly_Sales_Summary_Report_Region_01",
                                               "Quarterly_Sales_Summary_Report_Region_02",
                                               "select",
                                               "Straße",
                                               "Größe-€",
                                               "A#$_ok"};

// names.mdb's tables and a query stored as a table under a name DB2 refuses.
std::string profile_text(const db2lite_fixture& db2, int mode) {
    std::string text =
        "[Available Queries]\r\nBig orders=SELECT * FROM [Order Details]\r\n\r\n"
        "[DB2 settings]\r\npassword=" +
        db2.password() + "\r\nschema=NAMES\r\nuser=" + db2.user() +
        "\r\n\r\n[Generic settings]\r\ndest=" + db2.dsn() + "\r\nmode=" + std::to_string(mode) +
        "\r\nonly definitions=0\r\nskip indexes=0\r\nsrc=" + fixture_path("names.mdb") +
        "\r\n\r\n[Selected Tables]\r\nBig orders=SELECT * FROM [Order Details]\r\n";
    for (const std::string& name : names_tables) {
        text += name + "\r\n";
    }
    return text + "\r\n";
}

process_result run_in_mode(agent_destination& destination, int mode) {
    const std::string profile = destination.write("run" + std::to_string(mode) + ".mrv",
                                                  profile_text(destination.database(), mode));
    chmod(profile.c_str(), 0600);
    return destination.run({"--profile=" + profile});
}

// Each table of the schema with its remark and row count.
std::map<std::string, std::pair<std::string, std::int64_t>> tables_of(odbc_session& db) {
    std::map<std::string, std::pair<std::string, std::int64_t>> tables;
    for (const db_row& row :
         db.query("SELECT TABNAME, REMARKS FROM SYSCAT.TABLES WHERE TABSCHEMA = 'NAMES'").rows) {
        const std::string& name = row[0].text_value;
        tables[name] = {row[1].is_null() ? "(none)" : row[1].text_value,
                        row_count(db, "NAMES", name)};
    }
    return tables;
}

struct rerun_case {
    int mode;
    int exit_code;
    // Rows of the query's table after the re-run: it has no key, so appending doubles it.
    std::int64_t query_rows;
    friend void PrintTo(const rerun_case& c, std::ostream* os) { *os << "mode " << c.mode; }
};

class rerun_test : public ::testing::TestWithParam<rerun_case> {};

TEST_P(rerun_test, acts_on_the_table_the_first_run_made_and_makes_no_other) {
    const rerun_case& c = GetParam();
    agent_destination destination;
    const process_result first = run_in_mode(destination, 0);
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    const std::map<std::string, std::pair<std::string, std::int64_t>> made =
        tables_of(destination.session());
    ASSERT_EQ(made.size(), names_tables.size() + 1);
    EXPECT_EQ(made.at("Order_Details"),
              std::make_pair(std::string("Copy of Access table: Order Details"), std::int64_t{5}));
    EXPECT_EQ(made.at("Big_orders"),
              std::make_pair(std::string("Copy of Access query: Big orders"), std::int64_t{5}));

    const process_result again = run_in_mode(destination, c.mode);
    EXPECT_EQ(again.exit_code, c.exit_code) << again.out << again.err;
    EXPECT_EQ(again.err, "");
    std::map<std::string, std::pair<std::string, std::int64_t>> expected = made;
    expected.at("Big_orders").second = c.query_rows;
    EXPECT_EQ(tables_of(destination.session()), expected) << again.out;
}

// Modes 1 and 3 append: the tables with a key refuse the rows they hold already.
INSTANTIATE_TEST_SUITE_P(modes, rerun_test,
                         ::testing::Values(rerun_case{0, 0, 5}, rerun_case{1, 1, 10},
                                           rerun_case{2, 0, 5}, rerun_case{3, 1, 10}));

}  // namespace
