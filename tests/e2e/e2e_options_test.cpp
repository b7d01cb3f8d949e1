// The agent's options as a conversion sees them: upper-case names, definitions only,
// no indexes, a profile with a stored query, the table list's duplicates, order and
// missing names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e_agent.h"
#include "e2e_catalog.h"
#include "support_fixtures.h"

namespace {

std::string rows_mdb_path() {
    return fixture_path("rows.mdb");
}

std::vector<std::string> column_names(odbc_session& db, const std::string& schema,
                                      const std::string& table) {
    std::vector<std::string> names;
    for (const catalog_column& column : catalog_columns(db, schema, table)) {
        names.push_back(column.name);
    }
    return names;
}

struct option_case {
    const char* what;
    std::vector<std::string> options;
    // What lands of rows.mdb's Gaps (4 rows, key ID) and T100 (100 rows, key ID).
    std::vector<std::string> tables;
    std::vector<std::string> gaps_columns;
    std::int64_t gaps_rows;
    std::int64_t t100_rows;
    // Indexes of the Gaps table.
    index_set gaps_indexes;
    friend void PrintTo(const option_case& c, std::ostream* os) { *os << c.what; }
};

class option_test : public ::testing::TestWithParam<option_case> {};

TEST_P(option_test, shapes_what_lands) {
    const option_case& c = GetParam();
    agent_destination destination;
    std::vector<std::string> arguments = {
        "--src=" + rows_mdb_path(), "--schema=rows",
        "--tab_file=" + destination.table_list("t.txt", {"T100", "Gaps"})};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const process_result result = destination.convert(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.find("Error:"), std::string::npos) << result.out;

    odbc_session& db = destination.session();
    EXPECT_EQ(catalog_tables(db, "ROWS"), c.tables);
    EXPECT_EQ(column_names(db, "ROWS", c.tables[0]), c.gaps_columns);
    EXPECT_EQ(row_count(db, "ROWS", c.tables[0]), c.gaps_rows);
    EXPECT_EQ(row_count(db, "ROWS", c.tables[1]), c.t100_rows);
    EXPECT_EQ(catalog_indexes(db, "ROWS", c.tables[0]), c.gaps_indexes);
}

INSTANTIATE_TEST_SUITE_P(
    options, option_test,
    ::testing::Values(
        option_case{"none", {}, {"Gaps", "T100"}, {"ID", "Label"}, 4, 100, {"P+ID"}},
        option_case{
            "uppercase", {"--uppercase"}, {"GAPS", "T100"}, {"ID", "LABEL"}, 4, 100, {"P+ID"}},
        option_case{"tab_def", {"--tab_def"}, {"Gaps", "T100"}, {"ID", "Label"}, 0, 0, {"P+ID"}},
        option_case{"skip_idx", {"--skip_idx"}, {"Gaps", "T100"}, {"ID", "Label"}, 4, 100, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(table_list_test, converts_each_table_once_in_name_order_and_reports_a_missing_one) {
    agent_destination destination;
    const process_result result = destination.convert(
        {"--src=" + rows_mdb_path(), "--schema=rows",
         "--tab_file=" + destination.table_list("t.txt", {"T100", "Gaps", "No Such", "T100"})});
    // A listed table is missing: the run did not do all it was asked.
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_EQ(result.out, "Converting database " + rows_mdb_path() +
                              "(4 tables)\n"
                              "Converting table Gaps(4 records)\n"
                              "Converting table T100(100 records)\n" +
                              summary_line(2, 1, 0, 104, 0));
    EXPECT_EQ(result.err, "Table No Such not exists\n");
    EXPECT_EQ(row_count(destination.session(), "ROWS", "T100"), 100);
    EXPECT_EQ(catalog_tables(destination.session(), "ROWS"),
              (std::vector<std::string>{"Gaps", "T100"}));
}

TEST(table_list_test, a_silent_run_prints_nothing_and_converts) {
    agent_destination destination;
    const process_result result =
        destination.convert({"--src=" + rows_mdb_path(), "--schema=rows", "--silent",
                             "--tab_file=" + destination.table_list("t.txt", {"Gaps", "No Such"})});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(row_count(destination.session(), "ROWS", "Gaps"), 4);
}

TEST(table_list_test, a_list_of_missing_names_converts_nothing_and_exits_with_255) {
    agent_destination destination;
    const process_result result = destination.convert(
        {"--src=" + rows_mdb_path(), "--schema=rows",
         "--tab_file=" + destination.table_list("t.txt", {"No Such", "Nor This"})});
    EXPECT_EQ(result.exit_code, 255) << result.out << result.err;
    EXPECT_EQ(result.out, "Converting database " + rows_mdb_path() + "(2 tables)\n" +
                              summary_line(0, 2, 0, 0, 0));
    EXPECT_EQ(result.err, "Table No Such not exists\nTable Nor This not exists\n");
}

// As the usage text says: without a table list, every table of the database (not the
// system tables), in name order.
TEST(table_list_test, without_a_list_every_table_is_converted) {
    agent_destination destination;
    const std::string demo = fixture_path("demo.mdb");
    const process_result result = destination.convert({"--src=" + demo, "--schema=ALL"});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out.rfind("Converting database " + demo + "(6 tables)\n", 0), 0u)
        << result.out;
    std::vector<std::string> converted;
    for (std::size_t at = result.out.find("Converting table "); at != std::string::npos;
         at = result.out.find("Converting table ", at + 1)) {
        const std::size_t name = at + std::string("Converting table ").size();
        converted.push_back(result.out.substr(name, result.out.find('(', name) - name));
    }
    EXPECT_EQ(converted,
              (std::vector<std::string>{"2024 Price Changes", "Customers", "Order Details",
                                        "Orders", "Products", "Suppliers"}));
    EXPECT_EQ(catalog_tables(destination.session(), "ALL").size(), 6u);
}

// A name that is a table linked from another Access file is not missing: it is refused as
// what it is, naming where its rows are; the local table of the same list converts.
TEST(table_list_test, a_linked_table_is_refused_naming_the_file_that_keeps_its_rows) {
    agent_destination destination;
    const std::string file = fixture_path("linked.mdb");
    const process_result result =
        destination.convert({"--src=" + file, "--schema=LINKS",
                             "--tab_file=" + destination.table_list("t.txt", {"Remote", "Local"})});
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(has_error_line(result,
                               "Remote: 'Remote' is a linked table: its rows are kept in table "
                               "'Target' of the Access file 'linked_target.mdb'; linked tables "
                               "are not converted."))
        << result.out;
    EXPECT_EQ(catalog_tables(destination.session(), "LINKS"), (std::vector<std::string>{"Local"}));
}

// --list: the tables with their counts and the saved queries with their kinds, a line
// each, the name first (cut -f1 makes a table list); no DB2 setting is needed.
TEST(table_list_test, list_names_what_the_database_holds_without_db2) {
    agent_destination destination;
    const process_result demo = destination.run({"--list", "--src=" + fixture_path("demo.mdb")});
    EXPECT_EQ(demo.exit_code, 0) << demo.out << demo.err;
    EXPECT_EQ(demo.out,
              "2024 Price Changes\ttable, 8 rows\nCustomers\ttable, 40 rows\n"
              "Order Details\ttable, 1500 rows\nOrders\ttable, 500 rows\n"
              "Products\ttable, 60 rows\nSuppliers\ttable, 10 rows\n");
    EXPECT_EQ(demo.out.find("MSys"), std::string::npos) << demo.out;
    const process_result nwind =
        destination.run({"--list", "--src=" + corpus_fixture("mdbtools/nwind.mdb")});
    EXPECT_EQ(nwind.exit_code, 0) << nwind.err;
    for (const char* line : {"Orders\ttable, 830 rows\n", "Catalog\tselect query\n",
                             "Customers and Suppliers by City\tunion query\n",
                             "Sales by Year\tselect query with parameters\n",
                             "Quarterly Orders by Product\tcrosstab query\n"}) {
        EXPECT_NE(nwind.out.find(line), std::string::npos) << line << nwind.out;
    }
    // Reports are neither tables nor queries.
    EXPECT_EQ(nwind.out.find("Invoice\t"), std::string::npos);
}

TEST(profile_test, converts_a_stored_query_as_a_table_beside_the_listed_tables) {
    agent_destination destination;
    const db2lite_fixture& db2 = destination.database();
    const std::string profile = destination.write(
        "run.mrv",
        "[Available Queries]\r\n"
        "Big gaps=SELECT ID, Label FROM Gaps WHERE ID > 5\r\n\r\n"
        "[DB2 settings]\r\npassword=" +
            db2.password() + "\r\nschema=FROMPROFILE\r\nuser=" + db2.user() +
            "\r\n\r\n"
            "[Generic settings]\r\ndest=" +
            db2.dsn() +
            "\r\nmode=0\r\nonly definitions=0\r\nskip indexes=0\r\nsrc=" + rows_mdb_path() +
            "\r\n\r\n"
            "[MS Access settings]\r\ndestination format=1\r\n\r\n"
            "[Selected Tables]\r\n"
            "Big gaps=SELECT ID, Label FROM Gaps WHERE ID > 5\r\nT100\r\n\r\n");
    // The profile holds the DB2 password: readable by its owner only.
    chmod(profile.c_str(), 0600);

    const process_result result = destination.run({"--profile=" + profile});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "Converting database " + rows_mdb_path() +
                              "(1 tables)\n"
                              "Converting table Big gaps(2 records)\n"
                              "Converting table T100(100 records)\n" +
                              summary_line(2, 0, 0, 102, 0));
    odbc_session& db = destination.session();
    EXPECT_EQ(catalog_tables(db, "FROMPROFILE"), (std::vector<std::string>{"Big_gaps", "T100"}));
    const db_result rows =
        db.query("SELECT \"ID\", \"Label\" FROM FROMPROFILE.\"Big_gaps\" ORDER BY 1");
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0][0].integer_value, 7);
    EXPECT_EQ(rows.rows[0][1].text_value, "gap 7");
    EXPECT_EQ(rows.rows[1][0].integer_value, 1000);
    EXPECT_EQ(row_count(db, "FROMPROFILE", "T100"), 100);
}

}  // namespace
