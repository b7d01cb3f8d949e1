// What the agent takes from a table-list file and a profile, as a run shows it: a list
// saved as UTF-16 with its byte-order mark, names that differ only in case, a schema
// written in lower case, a mode no run may guess at.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e_agent.h"
#include "e2e_catalog.h"

namespace {

std::string utf16(const std::string& ascii, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        bytes += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
}

struct list_case {
    const char* what;
    std::string bytes;
    std::size_t listed;
    // The progress lines of the two tables, named as the list first spells them.
    std::string progress;
    friend void PrintTo(const list_case& c, std::ostream* os) { *os << c.what; }
};

const std::string gaps_then_t100 =
    "Converting table Gaps(4 records)\nConverting table T100(100 records)\n";

class table_list_file_test : public ::testing::TestWithParam<list_case> {};

TEST_P(table_list_file_test, converts_gaps_and_t100_once_each) {
    const list_case& c = GetParam();
    agent_destination destination;
    const process_result result =
        destination.convert({"--src=" + fixture_path("rows.mdb"), "--schema=rows",
                             "--tab_file=" + destination.write("t.txt", c.bytes)});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "Converting database " + fixture_path("rows.mdb") + "(" +
                              std::to_string(c.listed) + " tables)\n" + c.progress +
                              summary_line(2, 0, 0, 104, 0));
    odbc_session& db = destination.session();
    EXPECT_EQ(catalog_tables(db, "ROWS"), (std::vector<std::string>{"Gaps", "T100"}));
    EXPECT_EQ(row_count(db, "ROWS", "Gaps"), 4);
}

INSTANTIATE_TEST_SUITE_P(
    lists, table_list_file_test,
    ::testing::Values(list_case{"utf16_little_endian", utf16("T100\r\nGaps\r\n", false), 2,
                                gaps_then_t100},
                      list_case{"utf16_big_endian", utf16("Gaps\nT100\n", true), 2, gaps_then_t100},
                      // Access names do not tell case apart: each table once, its DB2 table
                      // named as Access stores it.
                      list_case{"names_differing_in_case", "gaps\nT100\nGAPS\nt100\n", 4,
                                "Converting table T100(100 records)\n"
                                "Converting table gaps(4 records)\n"}),
    [](const auto& info) { return std::string(info.param.what); });

std::string profile_with(const db2lite_fixture& db2, const std::string& schema,
                         const std::string& mode) {
    return "[DB2 settings]\r\npassword=" + db2.password() + "\r\nschema=" + schema +
           "\r\nuser=" + db2.user() + "\r\n\r\n[Generic settings]\r\ndest=" + db2.dsn() +
           "\r\nmode=" + mode + "\r\nsrc=" + fixture_path("rows.mdb") +
           "\r\n\r\n[Selected Tables]\r\nGaps\r\n\r\n";
}

TEST(profile_run_test, a_schema_in_lower_case_lands_in_the_upper_case_schema_with_its_rows) {
    agent_destination destination;
    const std::string profile =
        destination.write("run.mrv", profile_with(destination.database(), "lowrows", "0"));
    chmod(profile.c_str(), 0600);
    const process_result result = destination.run({"--profile=" + profile});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_NE(result.out.find(summary_line(1, 0, 0, 4, 0)), std::string::npos) << result.out;
    EXPECT_EQ(row_count(destination.session(), "LOWROWS", "Gaps"), 4);
    EXPECT_EQ(destination.session().scalar(
                  "SELECT COUNT(*) FROM SYSCAT.TABLES WHERE TABSCHEMA = 'lowrows'"),
              0);
}

class profile_mode_test : public ::testing::TestWithParam<const char*> {};

TEST_P(profile_mode_test, is_refused_with_the_option_message_naming_the_profile) {
    agent_destination destination;
    const std::string profile =
        destination.write("run.mrv", profile_with(destination.database(), "ROWS", GetParam()));
    chmod(profile.c_str(), 0600);
    const process_result result = destination.run({"--profile=" + profile});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Invalid merge/overwrite mode in profile " + profile + "\n");
    EXPECT_EQ(
        destination.session().scalar("SELECT COUNT(*) FROM SYSCAT.TABLES WHERE TABSCHEMA = 'ROWS'"),
        0);
}

INSTANTIATE_TEST_SUITE_P(typos, profile_mode_test, ::testing::Values("x", "4", "9", "01", "-1"));

}  // namespace
