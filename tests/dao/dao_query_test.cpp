// Users' Access SELECT queries through dao_database::get_query and test_query: joins, a
// count over a subquery, the result's types, and a table of Jet expressions with the
// answers Access gives.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "dao/dao_exception.h"
#include "dao/dao_recordset.h"
#include "dao_test_support.h"

namespace {

using nlohmann::json;

class dao_query : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_ = dao_test::make_engine();
        database_ = engine_->open_db(dao_test::wide(access_fixture("relations.mdb")), 0x61, u"");
        manifest_ = dao_test::manifest_of("relations.mdb");
    }
    void TearDown() override {
        database_.reset();
        engine_.reset();
    }

    // Every row of a table as the manifest lists it.
    const json& rows(const std::string& table) const {
        const manifest_table& found = manifest_.table(table);
        if (!found.rows) {
            throw std::runtime_error("no rows of " + table + " in the manifest");
        }
        return *found.rows;
    }

    // Every row of the query, each value in its to_string form.
    std::vector<std::vector<std::string>> run(const std::u16string& sql,
                                              std::int32_t* record_count = nullptr) {
        auto recordset = database_->get_query(u"Q", sql, udb_open_read);
        EXPECT_TRUE(recordset->is_query());
        if (record_count != nullptr) {
            *record_count = recordset->record_count();
        }
        std::vector<std::vector<std::string>> result;
        recordset->reset();
        while (!recordset->is_eof()) {
            const udb_record* record = recordset->get_item();
            std::vector<std::string> row;
            for (const auto& field : *record) {
                row.push_back(field->to_string());
            }
            result.push_back(std::move(row));
            recordset->next();
        }
        return result;
    }

    dao_test::scratch_dir scratch_;
    std::unique_ptr<dao_engine> engine_;
    std::unique_ptr<udb_database> database_;
    manifest manifest_;
};

TEST_F(dao_query, a_join_gives_every_matching_pair_and_counts_them_first) {
    std::set<std::string> customers;
    for (const json& row : rows("Customers")) {
        customers.insert(json_text(row.at("CustomerID")));
    }
    std::multiset<std::pair<std::string, std::string>> expected;
    for (const json& row : rows("Orders")) {
        if (customers.count(json_text(row.at("CustomerID"))) != 0) {
            expected.insert({json_text(row.at("OrderID")), json_text(row.at("CustomerID"))});
        }
    }
    std::int32_t count = -1;
    const auto result =
        run(u"SELECT Orders.OrderID, Customers.CustomerID FROM Orders INNER JOIN Customers "
            u"ON Orders.CustomerID = Customers.CustomerID",
            &count);
    std::multiset<std::pair<std::string, std::string>> read;
    for (const auto& row : result) {
        read.insert({row[0], row[1]});
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(count, static_cast<std::int32_t>(expected.size()));
}

TEST_F(dao_query, a_three_table_join_with_a_two_column_condition) {
    std::map<std::pair<std::string, std::string>, std::string> price;
    for (const json& row : rows("Products")) {
        price[{json_text(row.at("Maker")), json_text(row.at("Code"))}] = json_text(row.at("Price"));
    }
    std::size_t expected = 0;
    for (const json& row : rows("OrderLines")) {
        expected += price.count({json_text(row.at("Maker")), json_text(row.at("Code"))});
    }
    const auto result = run(
        u"SELECT L.OrderID, P.Price FROM (OrderLines AS L INNER JOIN Products AS P ON "
        u"L.Maker = P.Maker AND L.Code = P.Code) INNER JOIN Orders AS O ON O.OrderID = L.OrderID");
    EXPECT_EQ(result.size(), expected);
}

TEST_F(dao_query, a_count_over_a_subquery) {
    std::set<std::string> distinct;
    for (const json& row : rows("Orders")) {
        distinct.insert(json_text(row.at("CustomerID")));
    }
    const auto result =
        run(u"SELECT Count(*) AS N FROM (SELECT DISTINCT CustomerID FROM Orders) AS D");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0][0], std::to_string(distinct.size()));
}

TEST_F(dao_query, columns_take_the_types_of_the_table_columns) {
    auto recordset = database_->get_query(
        u"Q",
        u"SELECT TOP 3 OrderID, CustomerID, OrderDate, Freight, Freight * 2 AS Twice "
        u"FROM Orders ORDER BY OrderID",
        udb_open_read);
    const udb_schema& schema = recordset->schema();
    ASSERT_EQ(schema.size(), 5u);
    EXPECT_EQ(schema[0].vartype, VT_I4);
    EXPECT_EQ(schema[1].vartype, VT_BSTR);
    EXPECT_EQ(schema[2].vartype, VT_DATE);
    EXPECT_EQ(schema[3].vartype, VT_CY);
    EXPECT_EQ(schema[4].vartype, VT_CY);
    EXPECT_EQ(dao_test::utf8(schema[4].name), "Twice");
    EXPECT_TRUE(recordset->indexes().empty());
    EXPECT_EQ(recordset->record_count(), 3);
    const json& first = rows("Orders").at(0);
    const udb_record* row = recordset->get_item();
    EXPECT_EQ((*row)[0].get_i4(), first.at("OrderID").get<std::int32_t>());
    EXPECT_EQ(dao_test::currency_text((*row)[3].get_cy()), json_text(first.at("Freight")));
    EXPECT_EQ(dao_test::date_text((*row)[2].calendar()), json_text(first.at("OrderDate")));
}

struct expression_case {
    const char16_t* expression;
    const char* answer;  // to_string of the value
};

TEST_F(dao_query, jet_expressions_give_the_answers_access_gives) {
    const expression_case cases[] = {
        {u"7/2", "3.500000000000000e+00"},
        {u"7\\2", "3"},
        {u"7 Mod 3", "1"},
        {u"'a' & 'b'", "ab"},
        {u"'a' + 'b'", "ab"},
        {u"1 & 2", "12"},
        {u"True", "1"},
        {u"True = -1", "1"},
        {u"#2001-02-03# + 7", "2001-02-10"},
        {u"#1/2/2003#", "2003-01-02"},
        {u"IIf(1 > 2, 'x', 'y')", "y"},
        {u"Nz(Null, 5)", "5"},
        {u"Len('abc')", "3"},
        {u"Left('abcdef', 2)", "ab"},
        {u"Right('abcdef', 2)", "ef"},
        {u"Mid('abcdef', 2, 3)", "bcd"},
        {u"UCase('abc')", "ABC"},
        {u"LCase('ABC')", "abc"},
        {u"Trim('  a  ')", "a"},
        {u"Year(#2001-02-03#)", "2001"},
        {u"Month(#2001-02-03#)", "2"},
        {u"Day(#2001-02-03#)", "3"},
        {u"Format(#2001-02-03#, 'yyyy')", "2001"},
        {u"CStr(1.5)", "1.5"},
        {u"CLng(2.5)", "2"},
        {u"CDbl('1.5')", "1.500000000000000e+00"},
        {u"Val('12abc')", "1.200000000000000e+01"},
        {u"'ABC' Like 'a*'", "1"},
        {u"'b' Like '[a-c]'", "1"},
        {u"'abc' = 'ABC'", "1"},
    };
    for (const auto& c : cases) {
        const std::u16string expression = c.expression;
        SCOPED_TRACE(dao_test::utf8(expression));
        const auto result = run(u"SELECT TOP 1 " + expression + u" AS V FROM Customers");
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0][0], c.answer);
    }
}

TEST_F(dao_query, top_and_distinctrow_and_jet_wildcards_in_a_where) {
    std::size_t paris = 0;
    for (const json& row : rows("Customers")) {
        paris += json_text(row.at("City")) == "Paris" ? 1 : 0;
    }
    EXPECT_EQ(run(u"SELECT DISTINCTROW CustomerID FROM Customers WHERE City LIKE 'p*'").size(),
              paris);
    EXPECT_EQ(run(u"SELECT TOP 2 * FROM Customers ORDER BY CustomerID").size(), 2u);
}

TEST_F(dao_query, failures_carry_access_numbers_and_test_query_never_raises) {
    struct failure_case {
        const char16_t* sql;
        std::int32_t number;
    };
    const failure_case cases[] = {
        {u"SELECT * FROM NoSuchTable", 3078},
        {u"SELECT FROM", 3141},
        {u"TRANSFORM Count(*) SELECT City FROM Customers GROUP BY City PIVOT City", 3251},
        {u"DELETE FROM Orders", 3219},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dao_test::utf8(c.sql));
        try {
            database_->get_query(u"Q", c.sql, udb_open_read);
            ADD_FAILURE() << "ran";
        } catch (const dao_exception& e) {
            EXPECT_EQ(e.number(), c.number) << e.message();
            EXPECT_FALSE(e.message().empty());
        }
        EXPECT_FALSE(database_->test_query(c.sql));
    }
    EXPECT_TRUE(database_->test_query(u"SELECT * FROM Orders"));
}

}  // namespace

namespace {

// The queries Access saved in a database of the corpus: only those a table can be made of
// are offered; each is opened by its name, and the others say what they are.
TEST(dao_saved_queries,
     only_selects_that_ask_for_nothing_are_listed_and_each_kind_says_what_it_is) {
    dao_test::scratch_dir scratch;
    auto engine = dao_test::make_engine();
    auto database = engine->open_db(
        dao_test::wide(corpus_fixture("jackcess/V2010/queryTestV2010.accdb")), 0x61, u"");
    const auto listed = database->stored_queries();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(dao_test::utf8(listed[0].first), "SelectQuery");
    EXPECT_EQ(dao_test::utf8(listed[0].second).rfind("SELECT DISTINCT Table1.*, Table2.col1", 0),
              0u);
    EXPECT_TRUE(database->is_stored_query(u"selectquery"));
    EXPECT_FALSE(database->is_stored_query(u"Table1"));
    auto rows = database->get_stored_query(u"selectquery", udb_open_read);
    EXPECT_EQ(dao_test::utf8(rows->name()), "SelectQuery");
    EXPECT_EQ(rows->record_count(), 0);
    EXPECT_EQ(rows->schema().size(), 6u);
    const std::pair<const char16_t*, std::int32_t> refused[] = {
        {u"UpdateQuery", 3219},      {u"AppendQuery", 3219},         {u"DeleteQuery", 3219},
        {u"MakeTableQuery", 3219},   {u"DataDefinitionQuery", 3219}, {u"CrosstabQuery", 3251},
        {u"PassthroughQuery", 3251}, {u"UnionQuery", 3061},
    };
    for (const auto& [name, number] : refused) {
        SCOPED_TRACE(dao_test::utf8(name));
        try {
            database->get_stored_query(name, udb_open_read);
            ADD_FAILURE() << "opened";
        } catch (const dao_exception& e) {
            EXPECT_EQ(e.number(), number) << e.message();
            // The kind is told with the query's name; what a query asks for with the names.
            const std::string told = number == 3061 ? "Table1.col1" : dao_test::utf8(name);
            EXPECT_NE(e.message().find(told), std::string::npos) << e.message();
        }
    }
    // A query of one's own may read a saved one by its name.
    EXPECT_TRUE(database->test_query(u"SELECT * FROM SelectQuery;"));
    EXPECT_FALSE(database->test_query(u"SELECT * FROM UpdateQuery;"));
}

}  // namespace
