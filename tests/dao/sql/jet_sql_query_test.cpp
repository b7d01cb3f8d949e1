// Whole queries over a small customers-and-orders database.

#include <gtest/gtest.h>

#include <algorithm>

#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/jet_sql_session.h"
#include "jet_sql_memory_source.h"
#include "jet_sql_test_rows.h"

namespace {

using lines = std::vector<std::string>;

class jet_sql_query : public ::testing::Test {
  protected:
    void SetUp() override {
        source_.add_table(
            u"Customers",
            {{u"ID", jet_sql_long, 4},
             {u"Name", jet_sql_text, 50},
             {u"City", jet_sql_text, 30},
             {u"Since", jet_sql_date, 8}},
            {{int_cell(1), text_cell(u"Alice"), text_cell(u"Paris"), date_cell(2001, 5, 1)},
             {int_cell(2), text_cell(u"bob"), text_cell(u"Lyon"), date_cell(2002, 6, 2)},
             {int_cell(3), text_cell(u"Carol"), text_cell(u"paris"), null_cell()},
             {int_cell(4), text_cell(u"Dave"), null_cell(), date_cell(2003, 7, 3)},
             {int_cell(5), text_cell(u"Alice"), text_cell(u"Nice"), date_cell(2004, 8, 4)}});
        source_.add_table(u"Orders",
                          {{u"ID", jet_sql_long, 4},
                           {u"CustomerID", jet_sql_long, 4},
                           {u"Amount", jet_sql_currency, 8},
                           {u"OrderDate", jet_sql_date, 8}},
                          {{int_cell(10), int_cell(1), money_cell(1000000), date_cell(2003, 1, 10)},
                           {int_cell(11), int_cell(1), money_cell(505000), date_cell(2003, 1, 20)},
                           {int_cell(12), int_cell(2), money_cell(752500), date_cell(2003, 2, 1)},
                           {int_cell(13), int_cell(3), money_cell(100000), date_cell(2003, 2, 15)},
                           {int_cell(14), int_cell(3), money_cell(100000), date_cell(2003, 3, 1)},
                           {int_cell(15), int_cell(99), money_cell(12345), date_cell(2003, 3, 5)},
                           {int_cell(16), int_cell(5), money_cell(200000), date_cell(2003, 3, 9)}});
        source_.add_table(u"Order Details",
                          {{u"Order ID", jet_sql_long, 4},
                           {u"Unit Price", jet_sql_currency, 8},
                           {u"Qty", jet_sql_integer, 2}},
                          {{int_cell(10), money_cell(25000), int_cell(4)},
                           {int_cell(10), money_cell(10000), int_cell(1)},
                           {int_cell(12), money_cell(752500), int_cell(1)}});
        source_.add_table(u"odd]name", {{u"a]b", jet_sql_text, 10}}, {{text_cell(u"x")}});
        source_.add_table(u"Empty", {{u"ID", jet_sql_long, 4}}, {});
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

    static lines sorted(lines rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    jet_sql_memory_source source_;
    jet_sql_session session_{source_};
};

TEST_F(jet_sql_query, selects_filters_and_sorts) {
    EXPECT_EQ(run(u"SELECT * FROM Customers WHERE ID = 2"), lines({"2|bob|Lyon|2002-06-02"}));
    EXPECT_EQ(run(u"SELECT Name FROM Customers WHERE City = 'PARIS' ORDER BY Name"),
              lines({"Alice", "Carol"}));
    EXPECT_EQ(run(u"SELECT Name FROM Customers ORDER BY Name DESC, ID"),
              lines({"Dave", "Carol", "bob", "Alice", "Alice"}));
    EXPECT_EQ(
        run(u"SELECT ID FROM Orders WHERE OrderDate >= #2/15/2003# AND Amount > 15 ORDER BY 1"),
        lines({"16"}));
    EXPECT_EQ(run(u"SELECT ID FROM Orders WHERE Amount Between 10 And 75.25 ORDER BY ID"),
              lines({"11", "12", "13", "14", "16"}));
    EXPECT_EQ(run(u"SELECT Name FROM Customers WHERE Name Like 'a*' ORDER BY ID"),
              lines({"Alice", "Alice"}));
    EXPECT_EQ(run(u"SELECT ID FROM Customers WHERE City Is Null"), lines({"4"}));
    EXPECT_EQ(
        run(u"SELECT [Order ID], [Unit Price] * Qty AS Total FROM [Order Details] ORDER BY 2"),
        lines({"10|$1", "10|$10", "12|$75.25"}));
    EXPECT_EQ(run(u"SELECT [a]]b] FROM [odd]]name]"), lines({"x"}));
    EXPECT_EQ(run(u"SELECT 1 + 1"), lines({"2"}));
    EXPECT_EQ(run(u"SELECT * FROM Empty"), lines({}));
    EXPECT_EQ(run(u"SELECT ID FROM Customers WHERE Year(Since) = 2002;"), lines({"2"}));
}

TEST_F(jet_sql_query, joins) {
    EXPECT_EQ(run(u"SELECT c.Name, o.Amount FROM Customers AS c INNER JOIN Orders AS o "
                  u"ON c.ID = o.CustomerID WHERE o.Amount > 60 ORDER BY o.ID"),
              lines({"Alice|$100", "bob|$75.25"}));
    EXPECT_EQ(run(u"SELECT c.Name, o.ID FROM Customers c LEFT JOIN Orders o ON c.ID = o.CustomerID "
                  u"WHERE o.ID Is Null"),
              lines({"Dave|Null"}));
    EXPECT_EQ(
        run(u"SELECT o.ID, c.Name FROM Customers c RIGHT JOIN Orders o ON c.ID = o.CustomerID "
            u"WHERE c.ID Is Null"),
        lines({"15|Null"}));
    EXPECT_EQ(
        run(u"SELECT Customers.Name, [Order Details].Qty FROM (Customers INNER JOIN Orders ON "
            u"Customers.ID = Orders.CustomerID) INNER JOIN [Order Details] ON Orders.ID = "
            u"[Order Details].[Order ID] ORDER BY Qty"),
        lines({"Alice|1", "bob|1", "Alice|4"}));
    EXPECT_EQ(run(u"SELECT Customers.Name, Orders.ID FROM Customers, Orders WHERE Customers.ID = "
                  u"Orders.CustomerID AND Orders.ID < 12"),
              lines({"Alice|10", "Alice|11"}));
    // Text keys join without regard to case.
    EXPECT_EQ(run(u"SELECT a.ID, b.ID FROM Customers a INNER JOIN Customers b ON a.City = b.City "
                  u"WHERE a.ID < b.ID"),
              lines({"1|3"}));
}

TEST_F(jet_sql_query, grouping_and_aggregates) {
    EXPECT_EQ(run(u"SELECT CustomerID, Count(*) AS N, Sum(Amount) AS Total FROM Orders "
                  u"GROUP BY CustomerID ORDER BY CustomerID"),
              lines({"1|2|$150.5", "2|1|$75.25", "3|2|$20", "5|1|$20", "99|1|$1.2345"}));
    EXPECT_EQ(sorted(run(u"SELECT City, Count(*) FROM Customers GROUP BY City")),
              lines({"Lyon|1", "Nice|1", "Null|1", "Paris|2"}));
    EXPECT_EQ(
        run(u"SELECT CustomerID FROM Orders GROUP BY CustomerID HAVING Count(*) > 1 ORDER BY 1"),
        lines({"1", "3"}));
    EXPECT_EQ(run(u"SELECT Count(*), Count(City), Min(Name), Max(Name), Min(Since), First(Name), "
                  u"Last(Name) FROM Customers"),
              lines({"5|4|Alice|Dave|2001-05-01|Alice|Alice"}));
    EXPECT_EQ(run(u"SELECT Avg(Amount), Max(Amount), Min(ID) FROM Orders WHERE CustomerID < 4"),
              lines({"$49.15|$100|10"}));
    EXPECT_EQ(
        run(u"SELECT StDev(Qty), Var(Qty), StDevP(Qty), VarP(Qty) FROM [Order Details] WHERE Qty "
            u"= 1"),
        lines({"0|0|0|0"}));
    EXPECT_EQ(run(u"SELECT StDev(ID) FROM Customers WHERE ID = 1"), lines({"Null"}));
    EXPECT_EQ(run(u"SELECT Sum(Amount) FROM Orders WHERE ID > 100"), lines({"Null"}));
    // A constant key is a constant, not a column's number: one group, no order.
    EXPECT_EQ(run(u"SELECT 0, Count(*) FROM Orders GROUP BY 0"), lines({"0|7"}));
    EXPECT_EQ(run(u"SELECT True, Count(*) FROM Orders GROUP BY True"), lines({"-1|7"}));
    EXPECT_EQ(run(u"SELECT ID FROM Customers WHERE ID < 3 ORDER BY -3, ID"), lines({"1", "2"}));
    EXPECT_EQ(run(u"SELECT ID FROM Customers WHERE ID < 3 ORDER BY 7, 1 DESC"), lines({"2", "1"}));
    EXPECT_EQ(run(u"SELECT Year(OrderDate) AS Y, Month(OrderDate), Count(*) FROM Orders GROUP BY "
                  u"Year(OrderDate), Month(OrderDate) ORDER BY Month(OrderDate)"),
              lines({"2003|1|2", "2003|2|2", "2003|3|3"}));
}

TEST_F(jet_sql_query, counts_over_subqueries) {
    EXPECT_EQ(session_.count_rows(u"SELECT * FROM Orders WHERE Amount > 20"), 3);
    EXPECT_EQ(session_.count_rows(u"SELECT * FROM Empty"), 0);
    EXPECT_EQ(session_.count_rows(u"SELECT DISTINCT CustomerID FROM Orders"), 5);
    // TOP counts the rows that tie with the last.
    EXPECT_EQ(session_.count_rows(u"SELECT TOP 2 * FROM Orders ORDER BY Amount"), 3);
    EXPECT_EQ(session_.count_rows(u"SELECT Name FROM Customers UNION SELECT 'ALICE' FROM Orders"),
              4);
    EXPECT_EQ(run(u"SELECT Count(*) FROM (SELECT DISTINCT CustomerID FROM Orders)"), lines({"5"}));
    // Texts as Access's SQL view writes them end with ";" (and may close with WITH OWNERACCESS
    // OPTION): they are counted as the statements they close, not wrapped whole.
    EXPECT_EQ(session_.count_rows(u"SELECT * FROM Orders;\r\n"), 7);
    EXPECT_EQ(session_.count_rows(u"SELECT * FROM Orders WITH OWNERACCESS OPTION ; \n\t"), 7);
    EXPECT_EQ(session_.count_rows(u"SELECT ';' FROM Orders WHERE ID < 12;"), 2);
}

TEST_F(jet_sql_query, subqueries) {
    EXPECT_EQ(run(u"SELECT Name FROM Customers c WHERE EXISTS (SELECT * FROM Orders o WHERE "
                  u"o.CustomerID = c.ID AND o.Amount > 60) ORDER BY ID"),
              lines({"Alice", "bob"}));
    EXPECT_EQ(
        run(u"SELECT Name, (SELECT Count(*) FROM Orders o WHERE o.CustomerID = c.ID) AS N FROM "
            u"Customers c ORDER BY ID"),
        lines({"Alice|2", "bob|1", "Carol|2", "Dave|0", "Alice|1"}));
    EXPECT_EQ(run(u"SELECT ID FROM Customers WHERE ID Not In (SELECT CustomerID FROM Orders)"),
              lines({"4"}));
    EXPECT_EQ(
        run(u"SELECT q.Name FROM (SELECT Name, City FROM Customers WHERE City = 'PARIS') AS q "
            u"WHERE q.City = 'paris' ORDER BY q.Name"),
        lines({"Alice", "Carol"}));
    EXPECT_EQ(
        run(u"SELECT ID FROM Orders WHERE Amount > All (SELECT Amount FROM Orders WHERE "
            u"CustomerID = 3) AND Amount < Any (SELECT Amount FROM Orders WHERE CustomerID = 2)"),
        lines({"11", "16"}));
    EXPECT_EQ(run(u"SELECT ID FROM Orders WHERE Amount = (SELECT Max(Amount) FROM Orders)"),
              lines({"10"}));
}

TEST_F(jet_sql_query, top_keeps_ties) {
    EXPECT_EQ(run(u"SELECT TOP 1 ID FROM Orders ORDER BY Amount"), lines({"15"}));
    EXPECT_EQ(run(u"SELECT TOP 2 ID, Amount FROM Orders ORDER BY Amount"),
              lines({"15|$1.2345", "13|$10", "14|$10"}));
    EXPECT_EQ(run(u"SELECT TOP 3 ID FROM Orders ORDER BY Amount DESC"), lines({"10", "12", "11"}));
    EXPECT_EQ(run(u"SELECT TOP 2 Name FROM Customers ORDER BY Name"), lines({"Alice", "Alice"}));
    EXPECT_EQ(run(u"SELECT TOP 30 PERCENT ID FROM Orders ORDER BY ID"), lines({"10", "11", "12"}));
    EXPECT_EQ(run(u"SELECT TOP 3 ID FROM Orders").size(), 3u);
    EXPECT_EQ(run(u"SELECT TOP 50 PERCENT ID FROM Orders").size(), 4u);
    EXPECT_EQ(run(u"SELECT TOP 1 CustomerID, Sum(Amount) FROM Orders GROUP BY CustomerID ORDER BY "
                  u"Sum(Amount) DESC"),
              lines({"1|$150.5"}));
}

TEST_F(jet_sql_query, distinct_and_distinctrow) {
    EXPECT_EQ(run(u"SELECT DISTINCT Name FROM Customers ORDER BY Name"),
              lines({"Alice", "bob", "Carol", "Dave"}));
    EXPECT_EQ(run(u"SELECT DISTINCT City FROM Customers WHERE City Like 'p*'"), lines({"Paris"}));
    // DISTINCTROW drops the repeats a join makes of the same customer record, and keeps two
    // customers of the same name.
    EXPECT_EQ(run(u"SELECT DISTINCTROW c.Name FROM Customers c INNER JOIN Orders o ON c.ID = "
                  u"o.CustomerID ORDER BY c.Name"),
              lines({"Alice", "Alice", "bob", "Carol"}));
    EXPECT_EQ(run(u"SELECT DISTINCT c.Name FROM Customers c INNER JOIN Orders o ON c.ID = "
                  u"o.CustomerID ORDER BY c.Name"),
              lines({"Alice", "bob", "Carol"}));
    EXPECT_EQ(run(u"SELECT DISTINCTROW Name FROM Customers").size(), 5u);
    EXPECT_EQ(run(u"SELECT DISTINCTROW c.Name, o.ID FROM Customers c INNER JOIN Orders o ON c.ID = "
                  u"o.CustomerID")
                  .size(),
              6u);
}

TEST_F(jet_sql_query, unions) {
    // UNION compares texts as Access does: one of the spellings remains.
    const lines alice =
        run(u"SELECT Name FROM Customers WHERE ID = 1 UNION SELECT 'ALICE' FROM "
            u"Empty UNION SELECT 'alice' FROM Orders WHERE ID = 10");
    ASSERT_EQ(alice.size(), 1u);
    EXPECT_TRUE(alice[0] == "Alice" || alice[0] == "alice") << alice[0];
    EXPECT_EQ(run(u"SELECT Name FROM Customers WHERE ID < 3 UNION ALL SELECT Name FROM Customers "
                  u"WHERE ID = 1 ORDER BY Name"),
              lines({"Alice", "Alice", "bob"}));
    EXPECT_EQ(
        run(u"SELECT ID, Name FROM Customers WHERE ID = 2 UNION SELECT ID, 'order' FROM Orders "
            u"WHERE ID = 10 ORDER BY ID DESC"),
        lines({"10|order", "2|bob"}));
    // One column of two types takes the wider: Currency and Long give Currency.
    auto cursor =
        session_.open(u"SELECT Amount FROM Orders WHERE ID = 10 UNION SELECT 5 FROM Empty");
    EXPECT_EQ(cursor->columns()[0].type, jet_sql_currency);
}

TEST_F(jet_sql_query, result_columns_have_names_types_and_origins) {
    auto cursor = session_.open(
        u"SELECT c.Name, o.Amount, o.Amount * 2 AS Twice, Twice + 1 AS More, o.OrderDate + 1, "
        u"c.ID, o.ID, Count(*) > 0 FROM Customers c INNER JOIN Orders o ON c.ID = o.CustomerID "
        u"GROUP BY c.Name, o.Amount, o.OrderDate, c.ID, o.ID");
    const auto& columns = cursor->columns();
    ASSERT_EQ(columns.size(), 8u);
    const std::vector<std::string> names = {"Name",     "Amount", "Twice", "More",
                                            "Expr1000", "c.ID",   "o.ID",  "Expr1001"};
    const std::vector<jet_sql_type> types = {jet_sql_text,     jet_sql_currency, jet_sql_currency,
                                             jet_sql_currency, jet_sql_date,     jet_sql_long,
                                             jet_sql_long,     jet_sql_boolean};
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(tk_utf16_to_utf8(columns[i].name), names[i]);
        EXPECT_EQ(columns[i].type, types[i]) << names[i];
    }
    EXPECT_EQ(columns[0].size, 50);
    EXPECT_EQ(tk_utf16_to_utf8(columns[0].origin_table), "Customers");
    EXPECT_EQ(tk_utf16_to_utf8(columns[0].origin_column), "Name");
    EXPECT_TRUE(columns[2].origin_table.empty());
    ASSERT_TRUE(cursor->next());

    auto star =
        session_.open(u"SELECT * FROM Customers, Orders WHERE Customers.ID = Orders.CustomerID");
    std::vector<std::string> star_names;
    for (const auto& column : star->columns()) {
        star_names.push_back(tk_utf16_to_utf8(column.name));
    }
    EXPECT_EQ(star_names,
              (std::vector<std::string>{"Customers.ID", "Name", "City", "Since", "Orders.ID",
                                        "CustomerID", "Amount", "OrderDate"}));

    auto text = session_.open(
        u"SELECT Name & City, Left(Name, 2), UCase(City), Name & Space(3) "
        u"FROM Customers");
    EXPECT_EQ(text->columns()[0].type, jet_sql_text);
    EXPECT_EQ(text->columns()[0].size, 80);
    EXPECT_EQ(text->columns()[1].size, 50);
    EXPECT_EQ(text->columns()[2].size, 30);
    EXPECT_EQ(text->columns()[3].type, jet_sql_memo);
}

TEST_F(jet_sql_query, aliases_of_select_items_serve_later_items_having_and_order_by) {
    EXPECT_EQ(run(u"SELECT ID, Amount * 2 AS Twice, Twice + 1 AS More FROM Orders WHERE ID < 12 "
                  u"ORDER BY Twice"),
              lines({"11|$101|$102", "10|$200|$201"}));
    EXPECT_EQ(run(u"SELECT CustomerID AS C, Count(*) AS N FROM Orders GROUP BY CustomerID HAVING "
                  u"N > 1 ORDER BY C"),
              lines({"1|2", "3|2"}));
}

TEST_F(jet_sql_query, rewinds_and_reads_again) {
    auto cursor = session_.open(u"SELECT ID FROM Customers ORDER BY ID DESC");
    const lines first = jet_sql_test_read(*cursor);
    cursor->rewind();
    EXPECT_EQ(jet_sql_test_read(*cursor), first);
    EXPECT_EQ(first.size(), 5u);
}

}  // namespace
