// Names in FROM that are queries the database keeps: they read as those queries, to any
// depth, and a query that reads itself is refused.

#include <gtest/gtest.h>

#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/jet_sql_session.h"
#include "jet_sql_memory_source.h"
#include "jet_sql_test_rows.h"

namespace {

using lines = std::vector<std::string>;

class jet_sql_saved_query : public ::testing::Test {
  protected:
    void SetUp() override {
        source_.add_table(u"Customers", {{u"ID", jet_sql_long, 4}, {u"City", jet_sql_text, 30}},
                          {{int_cell(1), text_cell(u"Paris")},
                           {int_cell(2), text_cell(u"Lyon")},
                           {int_cell(3), text_cell(u"paris")}});
        source_.add_table(u"Orders",
                          {{u"ID", jet_sql_long, 4},
                           {u"CustomerID", jet_sql_long, 4},
                           {u"Amount", jet_sql_currency, 8}},
                          {{int_cell(10), int_cell(1), money_cell(100000)},
                           {int_cell(11), int_cell(1), money_cell(50000)},
                           {int_cell(12), int_cell(2), money_cell(70000)},
                           {int_cell(13), int_cell(3), money_cell(20000)}});
        // Saved as Access's SQL view writes them; each builds on the one before.
        source_.add_saved_query(u"Parisians",
                                u"SELECT Customers.ID, Customers.City\r\nFROM Customers\r\nWHERE "
                                u"(((Customers.City)=\"PARIS\"));\r\n");
        source_.add_saved_query(u"Parisian Orders",
                                u"SELECT Orders.ID, Orders.Amount, Parisians.ID AS Customer\r\n"
                                u"FROM Parisians INNER JOIN Orders ON Parisians.ID = "
                                u"Orders.CustomerID;\r\n");
        source_.add_saved_query(u"Totals",
                                u"SELECT [Parisian Orders].Customer, "
                                u"Sum([Parisian Orders].Amount) AS Total\r\nFROM "
                                u"[Parisian Orders]\r\nGROUP BY "
                                u"[Parisian Orders].Customer;\r\n");
        source_.add_saved_query(u"Loop A", u"SELECT * FROM [Loop B];");
        source_.add_saved_query(u"Loop B", u"SELECT * FROM [Loop A];");
        source_.add_saved_query(u"Myself", u"SELECT * FROM Myself");
        source_.add_saved_query(u"Asks",
                                u"PARAMETERS [Which City] Text ( 255 );\r\nSELECT * "
                                u"FROM Customers WHERE City = [Which City];");
        source_.add_saved_query(u"Broken", u"SELECT Nothing FROM Nowhere;");
    }

    lines run(const std::u16string& sql) {
        try {
            auto cursor = session_.open(sql);
            return jet_sql_test_read(*cursor);
        } catch (const jet_sql_error& error) {
            ADD_FAILURE() << error.number() << ": " << error.what();
            return {};
        }
    }

    void expect_refused(const std::u16string& sql, std::int32_t number, const std::string& text) {
        try {
            session_.open(sql);
            ADD_FAILURE() << "no error";
        } catch (const jet_sql_error& error) {
            EXPECT_EQ(error.number(), number) << error.what();
            EXPECT_NE(std::string(error.what()).find(text), std::string::npos) << error.what();
        }
        EXPECT_FALSE(session_.test(sql));
    }

    jet_sql_memory_source source_;
    jet_sql_session session_{source_};
};

TEST_F(jet_sql_saved_query, a_saved_query_in_from_reads_as_its_rows_to_any_depth) {
    EXPECT_EQ(run(u"SELECT * FROM Parisians ORDER BY ID;"), lines({"1|Paris", "3|paris"}));
    EXPECT_EQ(run(u"SELECT [Parisian Orders].ID FROM [Parisian Orders] ORDER BY 1;"),
              lines({"10", "11", "13"}));
    EXPECT_EQ(run(u"SELECT Totals.Customer, Totals.Total FROM Totals ORDER BY Totals.Total DESC;"),
              lines({"1|$15", "3|$2"}));
    // Joined with a table, under an alias, counted.
    EXPECT_EQ(run(u"SELECT c.City, t.Total FROM Customers AS c INNER JOIN totals AS t ON c.ID = "
                  u"t.Customer WHERE t.Total > 3;"),
              lines({"Paris|$15"}));
    EXPECT_EQ(session_.count_rows(u"SELECT * FROM [Parisian Orders];\r\n"), 3);
    // Its columns keep their types and their origins.
    auto cursor = session_.open(u"SELECT * FROM Totals");
    EXPECT_EQ(cursor->columns()[1].type, jet_sql_currency);
    EXPECT_EQ(tk_utf16_to_utf8(cursor->columns()[0].origin_table), "Customers");
}

TEST_F(jet_sql_saved_query, a_query_that_reads_itself_is_refused) {
    expect_refused(u"SELECT * FROM [Loop A]", jet_sql_error::circular_reference,
                   "Circular reference caused by 'Loop A'.");
    expect_refused(u"SELECT * FROM Myself", jet_sql_error::circular_reference,
                   "Circular reference caused by 'Myself'.");
}

TEST_F(jet_sql_saved_query, what_a_saved_query_lacks_is_told_as_for_a_query_of_ones_own) {
    expect_refused(u"SELECT * FROM Asks", jet_sql_error::too_few_parameters,
                   "The query's parameters have no value: Which City.");
    expect_refused(u"SELECT * FROM Broken", jet_sql_error::table_not_found, "'Nowhere'");
    expect_refused(u"SELECT * FROM Nothing", jet_sql_error::table_not_found, "'Nothing'");
}

}  // namespace
