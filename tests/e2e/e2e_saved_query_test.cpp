// Queries through MRVAGENT into db2lite: texts pasted from Access's SQL view into a profile,
// and a table list naming the queries an Access database keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e_agent.h"
#include "e2e_catalog.h"
#include "support_fixtures.h"

namespace {

std::string column_types(odbc_session& db, const std::string& schema, const std::string& table) {
    std::string types;
    for (const catalog_column& column : catalog_columns(db, schema, table)) {
        types += (types.empty() ? "" : ", ") + column.name + " " + column.type_name;
    }
    return types;
}

TEST(saved_query_test, pasted_sql_view_texts_land_as_tables_with_accesss_types_and_rows) {
    agent_destination destination;
    const db2lite_fixture& db2 = destination.database();
    const std::string demo = fixture_path("demo.mdb");
    // As Access's SQL view shows them, the closing ";" included; the expected rows were
    // worked out from demo.json.
    const std::string french =
        "SELECT Customers.CustomerID, Customers.CompanyName FROM Customers WHERE "
        "(((Customers.Country)=\"France\")) ORDER BY Customers.CompanyName;";
    const std::string totals =
        "SELECT [Order Details].SKU, Sum([Order Details].Quantity) AS SumOfQuantity, "
        "Count([Order Details].OrderID) AS [Number of Lines], Max([Unit Price]) AS Price, "
        "IIf(Sum([Order Details].Quantity)>1000,\"big\",\"small\") AS Size FROM [Order Details] "
        "INNER JOIN Products ON [Order Details].SKU = Products.SKU GROUP BY [Order Details].SKU "
        "HAVING (((Sum([Order Details].Quantity))>1000));";
    const std::string profile = destination.write(
        "run.mrv",
        "[DB2 settings]\r\npassword=" + db2.password() + "\r\nschema=PASTED\r\nuser=" + db2.user() +
            "\r\n\r\n[Generic settings]\r\ndest=" + db2.dsn() + "\r\nmode=0\r\nsrc=" + demo +
            "\r\n\r\n[Selected Tables]\r\nFrench=" + french + "\r\nTotals=" + totals + "\r\n\r\n");
    chmod(profile.c_str(), 0600);

    const process_result result = destination.run({"--profile=" + profile});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "Converting database " + demo +
                              "(0 tables)\n"
                              "Converting table French(5 records)\n"
                              "Converting table Totals(3 records)\n" +
                              summary_line(2, 0, 0, 8, 0));
    odbc_session& db = destination.session();
    EXPECT_EQ(column_types(db, "PASTED", "French"), "CustomerID INTEGER, CompanyName VARGRAPHIC");
    EXPECT_EQ(column_types(db, "PASTED", "Totals"),
              "SKU VARGRAPHIC, SumOfQuantity DOUBLE, Number_of_Lines INTEGER, Price DECIMAL, "
              "Size VARGRAPHIC");
    const db_result french_rows =
        db.query("SELECT \"CustomerID\", \"CompanyName\" FROM PASTED.\"French\" ORDER BY 1");
    ASSERT_EQ(french_rows.rows.size(), 5u);
    EXPECT_EQ(french_rows.rows[0][0].integer_value, 1);
    EXPECT_EQ(french_rows.rows[0][1].text_value, "Vélo Passion Lyon");
    const db_result totals_rows = db.query(
        "SELECT \"SKU\", \"SumOfQuantity\", \"Size\" FROM PASTED.\"Totals\" ORDER BY 2 DESC");
    ASSERT_EQ(totals_rows.rows.size(), 3u);
    EXPECT_EQ(totals_rows.rows[0][0].text_value, "VS-SPK-0012");
    EXPECT_EQ(totals_rows.rows[0][2].text_value, "big");
}

TEST(saved_query_test,
     a_table_list_naming_saved_queries_converts_the_selects_and_refuses_the_rest) {
    agent_destination destination;
    const std::string file = corpus_fixture("jackcess/V2003/queryTestV2003.mdb");
    const process_result result = destination.convert(
        {"--src=" + file, "--schema=SAVED",
         "--tab_file=" +
             destination.table_list("t.txt", {"SelectQuery", "Table1", "UnionQuery", "UpdateQuery",
                                              "AppendQuery", "CrosstabQuery", "PassthroughQuery",
                                              "DataDefinitionQuery", "NoSuchThing"})});
    // The kinds no table can be made of fail, each with what it is; the run goes on.
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_EQ(result.out,
              "Converting database " + file +
                  "(9 tables)\n"
                  "Error:\nAppendQuery: Invalid operation: 'AppendQuery' is an append query, an "
                  "action query; only SELECT queries can be converted.\n"
                  "Error:\nCrosstabQuery: 'CrosstabQuery' is a crosstab query (TRANSFORM ... "
                  "PIVOT) and cannot be converted: only SELECT queries can.\n"
                  "Error:\nDataDefinitionQuery: Invalid operation: 'DataDefinitionQuery' is a "
                  "data-definition query, an action query; only SELECT queries can be converted.\n"
                  "Error:\nPassthroughQuery: 'PassthroughQuery' is a pass-through query, run by "
                  "another database server, and cannot be converted: only SELECT queries can.\n"
                  "Converting table SelectQuery(0 records)\n"
                  "Converting table Table1(0 records)\n"
                  // Its stored parts name tables they do not read: Access asks for values.
                  "Error:\nUnionQuery: Too few parameters. Expected 7. No field of the query's "
                  "tables is named Table1.col1, Table1.col2, Table2.col1, Table2.col2, "
                  "Table3.col3, Table3.col1, Table3.col2.\n"
                  "Error:\nUpdateQuery: Invalid operation: 'UpdateQuery' is an update query, an "
                  "action query; only SELECT queries can be converted.\n"
                  "Summary: 2 tables converted, 7 failed, 0 skipped; 0 rows landed, 0 refused\n");
    EXPECT_EQ(result.err, "Table NoSuchThing not exists\n");
    odbc_session& db = destination.session();
    EXPECT_EQ(catalog_tables(db, "SAVED"), (std::vector<std::string>{"SelectQuery", "Table1"}));
    EXPECT_EQ(row_count(db, "SAVED", "SelectQuery"), 0);
}

// Every saved query of a real Access 97 Northwind, named in a table list: each lands with
// the rows Access gives it, or is refused for its kind. The counts were worked out apart
// from the translator: the eight tables exported by another reader (mdbtools' mdb-export)
// into SQLite, each query written again by hand in SQLite's SQL and counted there.
TEST(saved_query_test,
     every_saved_query_of_northwind_lands_with_its_rows_or_is_refused_for_its_kind) {
    agent_destination destination;
    const std::string file = corpus_fixture("mdbtools/nwind.mdb");
    const std::vector<std::pair<std::string, long long>> landed{
        {"Alphabetical List of Products", 69},  // flag 8 beside its type; also a report's name
        {"Catalog", 69},
        {"Category Sales for 1995", 8},
        {"Current Product List", 69},
        {"Customers and Suppliers by City", 120},  // UNION
        {"Invoices", 2155},
        {"Order Details Extended", 2155},
        {"Order Subtotals", 830},
        {"Orders Qry", 830},
        {"Product Sales for 1995", 77},
        {"Products Above Average Price", 25},
        {"Products by Category", 69},
        {"Quarterly Orders", 84},
        {"Sales Totals by Amount", 61},
        {"Sales by Category", 77},
        {"Summary of Sales by Quarter", 809},
        {"Summary of Sales by Year", 809},
        {"Ten Most Expensive Products", 10},
    };
    const std::vector<std::pair<std::string, std::string>> refused{
        {"Employee Sales by Country", "Too few parameters. Expected 2."},
        {"Invoices Filter", "Too few parameters. Expected 1."},
        {"Quarterly Orders by Product", "is a crosstab query"},
        {"Sales by Year", "Too few parameters. Expected 4."},
    };
    std::vector<std::string> names;
    for (const auto& [name, rows] : landed) {
        names.push_back(name);
    }
    for (const auto& [name, why] : refused) {
        names.push_back(name);
    }
    const process_result result = destination.convert(
        {"--src=" + file, "--schema=NW", "--tab_file=" + destination.table_list("q.txt", names)});
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find(summary_line(18, 4, 0, 8326, 0)), std::string::npos) << result.out;
    for (const auto& [name, why] : refused) {
        EXPECT_NE(result.out.find("Error:\n" + name + ": "), std::string::npos) << name;
        EXPECT_NE(result.out.find(why), std::string::npos) << name;
    }
    odbc_session& db = destination.session();
    // Each table found by its remark: a saved query named in a list is a query, as one
    // pasted into a profile is.
    for (const auto& [name, rows] : landed) {
        const db_result table = db.query(
            "SELECT TABNAME FROM SYSCAT.TABLES WHERE TABSCHEMA = 'NW' AND REMARKS = "
            "'Copy of Access query: " +
            name + "'");
        ASSERT_EQ(table.rows.size(), 1u) << name;
        EXPECT_EQ(row_count(db, "NW", table.rows[0][0].text_value), rows) << name;
    }
}

// Jet SQL as Access accepts it, pasted into a profile: names in back-quotes, a name written
// @Name that no table has (a parameter: refused as one), and a UNION of saved queries.
// Counts as SQLite gives them over the tables mdb-export wrote.
TEST(saved_query_test, back_quotes_at_names_and_unions_of_saved_queries_read_as_access_reads_them) {
    agent_destination destination;
    const db2lite_fixture& db2 = destination.database();
    const std::string file = corpus_fixture("mdbtools/nwind.mdb");
    const std::string profile = destination.write(
        "run.mrv",
        "[DB2 settings]\r\npassword=" + db2.password() + "\r\nschema=JETSQL\r\nuser=" + db2.user() +
            "\r\n\r\n[Generic settings]\r\ndest=" + db2.dsn() + "\r\nmode=0\r\nsrc=" + file +
            "\r\n\r\n[Selected Tables]\r\n"
            "BackQuoted=SELECT `Order Details`.OrderID, `Order Details`.Quantity FROM "
            "`Order Details` WHERE `Order Details`.Quantity > 100;\r\n"
            "AtParameter=SELECT C.CustomerID FROM Customers AS C WHERE C.CustomerID = "
            "@CustomerID;\r\n"
            "UnionOfQueries=SELECT ProductName FROM [Current Product List] UNION SELECT "
            "ProductName FROM [Alphabetical List of Products];\r\n\r\n");
    chmod(profile.c_str(), 0600);
    const process_result result = destination.run({"--profile=" + profile});
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_EQ(result.out, "Converting database " + file +
                              "(0 tables)\n"
                              "Error:\nAtParameter: Too few parameters. Expected 1. No field of "
                              "the query's tables is named @CustomerID.\n"
                              "Converting table BackQuoted(13 records)\n"
                              "Converting table UnionOfQueries(69 records)\n" +
                              summary_line(2, 1, 0, 82, 0));
    odbc_session& db = destination.session();
    EXPECT_EQ(row_count(db, "JETSQL", "BackQuoted"), 13);
    EXPECT_EQ(row_count(db, "JETSQL", "UnionOfQueries"), 69);
}

}  // namespace
