// What each mode does with a DB2 table that exists before the run, and how the agent
// reports a row DB2 refuses while the rows around it land.
#include <gtest/gtest.h>

#include "e2e_agent.h"
#include "e2e_catalog.h"

namespace {

// Makes ROWS."Gaps" as `definition`, holding one row (`old_id`, 'old'), then converts
// rows.mdb's Gaps and T100 into schema ROWS in `mode`. T100 comes after Gaps in name order
// and does not exist before the run.
process_result convert_over_existing_gaps(agent_destination& destination, const char* definition,
                                          int old_id, const std::string& mode) {
    odbc_session& db = destination.session();
    db.execute("CREATE SCHEMA ROWS");
    db.execute(std::string("CREATE TABLE ROWS.\"Gaps\" ") + definition);
    db.execute("INSERT INTO ROWS.\"Gaps\" VALUES (" + std::to_string(old_id) + ", 'old')");
    return destination.convert({"--src=" + fixture_path("rows.mdb"), "--schema=rows",
                                "--mode=" + mode,
                                "--tab_file=" + destination.table_list("t.txt", {"Gaps", "T100"})});
}

std::vector<std::int64_t> gaps_ids(odbc_session& db) {
    std::vector<std::int64_t> ids;
    for (const db_row& row : db.query("SELECT \"ID\" FROM ROWS.\"Gaps\" ORDER BY 1").rows) {
        ids.push_back(row[0].integer_value);
    }
    return ids;
}

struct existing_table_case {
    const char* what;
    const char* mode;
    // Gaps as it is before the run; it holds one row (99, 'old').
    const char* gaps_definition;
    // Gaps after the run: its rows by ID, and the width of Label.
    std::vector<std::int64_t> gaps_ids;
    std::int64_t label_width;
    // Whether rows of Gaps were converted, and the error printed for it, or empty.
    bool gaps_converted;
    const char* gaps_error;
    // The run's verdict: its exit code and summary.
    int exit_code;
    std::string summary;
    friend void PrintTo(const existing_table_case& c, std::ostream* os) { *os << c.what; }
};

class existing_table_test : public ::testing::TestWithParam<existing_table_case> {};

// T100 is created and converted whatever happened to Gaps.
TEST_P(existing_table_test, is_handled_by_the_mode_and_the_next_table_converts) {
    const existing_table_case& c = GetParam();
    agent_destination destination;
    const process_result result =
        convert_over_existing_gaps(destination, c.gaps_definition, 99, c.mode);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    const std::string error =
        *c.gaps_error == '\0' ? "" : std::string("Error:\n") + c.gaps_error + "\n";
    EXPECT_EQ(result.out, "Converting database " + fixture_path("rows.mdb") + "(2 tables)\n" +
                              (c.gaps_converted ? "Converting table Gaps(4 records)\n" : "") +
                              error + "Converting table T100(100 records)\n" + c.summary);

    odbc_session& db = destination.session();
    EXPECT_EQ(gaps_ids(db), c.gaps_ids);
    const std::vector<catalog_column> columns = catalog_columns(db, "ROWS", "Gaps");
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[1].length, c.label_width);
    EXPECT_EQ(row_count(db, "ROWS", "T100"), 100);
}

INSTANTIATE_TEST_SUITE_P(
    modes, existing_table_test,
    ::testing::Values(
        existing_table_case{"overwrite_recreates_it",
                            "0",
                            "(\"ID\" INTEGER, \"Label\" VARGRAPHIC(5))",
                            {1, 2, 7, 1000},
                            20,
                            true,
                            "",
                            0,
                            summary_line(2, 0, 0, 104, 0)},
        existing_table_case{"merge_appends_to_a_conforming_table",
                            "1",
                            "(\"ID\" INTEGER NOT NULL, \"Label\" VARGRAPHIC(20))",
                            {1, 2, 7, 99, 1000},
                            20,
                            true,
                            "",
                            0,
                            summary_line(2, 0, 0, 104, 0)},
        // Half the source's Label (20): its 20 bytes are no room for 20 characters.
        existing_table_case{
            "merge_refuses_a_table_that_does_not_conform",
            "1",
            "(\"ID\" INTEGER, \"Label\" VARGRAPHIC(10))",
            {99},
            10,
            false,
            "Gaps: The structure of data source does not conform to the destination table.",
            1,
            summary_line(1, 1, 0, 100, 0)},
        existing_table_case{"skip_leaves_it_untouched",
                            "2",
                            "(\"ID\" INTEGER, \"Label\" VARGRAPHIC(5))",
                            {99},
                            5,
                            false,
                            "",
                            0,
                            summary_line(1, 0, 1, 100, 0)},
        // Narrower than the source's Label (20), wide enough for its values.
        existing_table_case{"append_adds_rows_without_the_structure_check",
                            "3",
                            "(\"ID\" INTEGER, \"Label\" VARGRAPHIC(9))",
                            {1, 2, 7, 99, 1000},
                            9,
                            true,
                            "",
                            0,
                            summary_line(2, 0, 0, 104, 0)}),
    [](const auto& info) { return std::string(info.param.what); });

struct refused_row_case {
    const char* what;
    const char* gaps_definition;
    // The record DB2 refuses; every other one lands beside the row (7, 'old').
    int refused_record;
    std::vector<std::int64_t> gaps_ids;
    friend void PrintTo(const refused_row_case& c, std::ostream* os) { *os << c.what; }
};

class refused_row_test : public ::testing::TestWithParam<refused_row_case> {};

TEST_P(refused_row_test, is_reported_with_its_table_and_record_and_the_others_land) {
    const refused_row_case& c = GetParam();
    agent_destination destination;
    const process_result result =
        convert_over_existing_gaps(destination, c.gaps_definition, 7, "3");
    // A refused row: the run went through, but not everything landed.
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_TRUE(has_error_line(result, "Gaps, record #" + std::to_string(c.refused_record), false))
        << result.out;
    EXPECT_EQ(result.out.find("Error:"), result.out.rfind("Error:")) << "one error only";

    odbc_session& db = destination.session();
    EXPECT_EQ(gaps_ids(db), c.gaps_ids);
    EXPECT_EQ(row_count(db, "ROWS", "T100"), 100);
}

INSTANTIATE_TEST_SUITE_P(rows, refused_row_test,
                         ::testing::Values(
                             // "gap 1000" has 8 characters.
                             refused_row_case{"value_longer_than_the_existing_column",
                                              "(\"ID\" INTEGER, \"Label\" VARGRAPHIC(5))",
                                              4,
                                              {1, 2, 7, 7}},
                             // DB2 refuses the row inside its batch of rows.
                             refused_row_case{
                                 "key_that_the_existing_table_holds",
                                 "(\"ID\" INTEGER NOT NULL PRIMARY KEY, \"Label\" VARGRAPHIC(20))",
                                 3,
                                 {1, 2, 7, 1000}}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
