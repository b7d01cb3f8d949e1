// SELECT texts as Access's SQL view writes them (brackets, parenthesised joins, criteria in
// Access's own parentheses, a ";" and a line break at the end), run over demo.mdb through
// dao_database::get_query. The expected rows were worked out from demo.json, the fixture's
// manifest, without the query engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dao/dao_exception.h"
#include "dao/dao_recordset.h"
#include "dao_test_support.h"

namespace {

using lines = std::vector<std::string>;

// One value in a short, exact text form: Null, integers, True/False, Currency and Decimal
// as exact decimals, Double with 15 digits, Single with 7, dates without a zero time.
std::string value_text(const udb_field& value) {
    char text[64];
    switch (value.vartype()) {
        case VT_NULL:
        case VT_EMPTY:
            return "Null";
        case VT_BSTR:
            return dao_test::utf8(value.get_wstring());
        case VT_BOOL:
            return value.get_bool() != 0 ? "True" : "False";
        case VT_UI1:
            return std::to_string(value.get_ui1());
        case VT_I2:
            return std::to_string(value.get_i2());
        case VT_I4:
            return std::to_string(value.get_i4());
        case VT_R4:
            std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value.get_r4()));
            return text;
        case VT_R8:
            std::snprintf(text, sizeof text, "%.15g", value.get_r8());
            return text;
        case VT_CY:
            return dao_test::currency_text(value.get_cy());
        case VT_DECIMAL:
            return dao_test::decimal_text(value.get_decimal());
        case VT_DATE: {
            const std::string full = dao_test::date_text(value.calendar());
            return full.substr(10) == " 00:00:00.000" ? full.substr(0, 10) : full.substr(0, 19);
        }
        default:
            return value.to_string();
    }
}

class dao_access_sql : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch_ = new dao_test::scratch_dir;
        engine_ = dao_test::make_engine().release();
        database_ =
            engine_->open_db(dao_test::wide(access_fixture("demo.mdb")), 0x61, u"").release();
    }
    static void TearDownTestSuite() {
        delete database_;
        delete engine_;
        delete scratch_;
    }

    // Every row, its values joined with "|"; the count the recordset announced first.
    static lines run(const std::u16string& sql, std::int32_t* count = nullptr) {
        auto recordset = database_->get_query(u"Q", sql, udb_open_read);
        if (count != nullptr) {
            *count = recordset->record_count();
        }
        lines rows;
        recordset->reset();
        while (!recordset->is_eof()) {
            std::string row;
            for (const auto& field : *recordset->get_item()) {
                row += (row.empty() ? "" : "|") + value_text(*field);
            }
            rows.push_back(std::move(row));
            recordset->next();
        }
        return rows;
    }

    static dao_test::scratch_dir* scratch_;
    static dao_engine* engine_;
    static udb_database* database_;
};

dao_test::scratch_dir* dao_access_sql::scratch_ = nullptr;
dao_engine* dao_access_sql::engine_ = nullptr;
udb_database* dao_access_sql::database_ = nullptr;

struct query_case {
    const char* form;  // what the case shows
    const char16_t* sql;
    std::size_t rows;  // how many rows the query gives
    lines first;       // its first rows, in order
};

TEST_F(dao_access_sql, select_texts_as_access_writes_them_give_accesss_rows) {
    const query_case cases[] = {
        {"criteria in Access's parentheses, ORDER BY text, ; and a line break",
         u"SELECT Customers.CustomerID, Customers.CompanyName\r\nFROM Customers\r\nWHERE "
         u"(((Customers.Country)=\"France\"))\r\nORDER BY Customers.CompanyName;\r\n",
         5,
         {"14|Atelier du Cycle", "9|Cycles Lefèvre & Fils", "36|Cyclo Renaud",
          "30|Trail Shop Chamonix", "1|Vélo Passion Lyon"}},
        {"; followed by blanks and empty lines",
         u"SELECT Customers.CustomerID FROM Customers WHERE Customers.CustomerID<3 ORDER BY "
         u"Customers.CustomerID; \r\n\r\n  \t",
         2,
         {"1", "2"}},
        {"DISTINCTROW over a join keeps one row per customer record",
         u"SELECT DISTINCTROW Customers.City\r\nFROM Customers INNER JOIN Orders ON "
         u"Customers.CustomerID = Orders.CustomerID;\r\n",
         37,
         {}},
        {"[Table].[Field], LEFT JOIN, Count, AS [Some Name], ORDER BY an aggregate",
         u"SELECT [Customers].[CompanyName], Count([Orders].[OrderID]) AS [Order Count]\r\n"
         u"FROM [Customers] LEFT JOIN [Orders] ON [Customers].[CustomerID]=[Orders].[CustomerID]"
         u"\r\nGROUP BY [Customers].[CompanyName]\r\nORDER BY Count([Orders].[OrderID]) DESC , "
         u"[Customers].[CompanyName];\r\n",
         40,
         {"Fahrradladen Schäfer|39", "Fietsenmakerij De Spaak|37", "Cycles Lefèvre & Fils|33"}},
        {"nested INNER JOINs in parentheses",
         u"SELECT Customers.CompanyName, Orders.OrderID, [Order Details].SKU, "
         u"Products.[Product Name]\r\nFROM ((Customers INNER JOIN Orders ON Customers.CustomerID "
         u"= Orders.CustomerID) INNER JOIN [Order Details] ON Orders.OrderID = [Order "
         u"Details].OrderID) INNER JOIN Products ON [Order Details].SKU = Products.SKU\r\nWHERE "
         u"(((Orders.OrderID)=1))\r\nORDER BY [Order Details].Line;\r\n",
         3,
         {"Cycles & Cafés Genève SA|1|VS-CBL-0011|Shift cable 1.1 × 2100 mm, stainless",
          "Cycles & Cafés Genève SA|1|VS-TYR-2922|Tyre 29×2.25\" trail",
          "Cycles & Cafés Genève SA|1|VS-BID-0750|Bidon 750 ml « Velo Supply »"}},
        {"RIGHT JOIN with Is Null",
         u"SELECT Customers.CustomerID\r\nFROM Orders RIGHT JOIN Customers ON Orders.CustomerID "
         u"= Customers.CustomerID\r\nWHERE (((Orders.OrderID) Is Null))\r\nORDER BY "
         u"Customers.CustomerID;\r\n",
         3,
         {"19", "39", "40"}},
        {"a join on two conditions",
         u"SELECT Products.SKU\r\nFROM Products INNER JOIN [2024 Price Changes] ON "
         u"(Products.[Unit Price] = [2024 Price Changes].[New Price]) AND (Products.SKU = [2024 "
         u"Price Changes].SKU);\r\n",
         8,
         {}},
        {"TOP n with ORDER BY",
         u"SELECT TOP 5 Products.SKU, Products.[Unit Price]\r\nFROM Products\r\nORDER BY "
         u"Products.[Unit Price] DESC;\r\n",
         5,
         {"VS-TOL-0200|249.0000"}},
        {"TOP n PERCENT",
         u"SELECT TOP 10 PERCENT Orders.OrderID\r\nFROM Orders\r\nORDER BY Orders.OrderID;\r\n",
         50,
         {"1", "2", "3"}},
        {"a subquery in WHERE",
         u"SELECT Customers.CustomerID\r\nFROM Customers\r\nWHERE (((Customers.CustomerID) Not In "
         u"(SELECT CustomerID FROM Orders)));\r\n",
         3,
         {"19", "39", "40"}},
        {"a subquery in the select list",
         u"SELECT Customers.CustomerID, (SELECT Count(*) FROM Orders WHERE Orders.CustomerID = "
         u"Customers.CustomerID) AS [Number of Orders]\r\nFROM Customers\r\nWHERE "
         u"(((Customers.CustomerID)<=3));\r\n",
         3,
         {"1|12", "2|11", "3|17"}},
        {"UNION with ORDER BY: Null first, texts without regard to case",
         u"SELECT City FROM Customers\r\nUNION SELECT City FROM Suppliers\r\nORDER BY City;\r\n",
         48,
         {"Null", "Aarhus", "Bassano del Grappa"}},
        {"UNION ALL",
         u"SELECT Customers.City FROM Customers UNION ALL SELECT Suppliers.City FROM "
         u"Suppliers;\r\n",
         50,
         {}},
        {"#dates# in US form",
         u"SELECT Count(*) AS N\r\nFROM Orders\r\nWHERE (((Orders.[Order Date]) Between #1/1/2024# "
         u"And #12/31/2024#));\r\n",
         1,
         {"262"}},
        {"#dates# in ISO form",
         u"SELECT Count(*) AS N FROM Orders WHERE (((Orders.[Order Date])<#2023-02-01#));\r\n",
         1,
         {"12"}},
        {"No",
         u"SELECT Customers.CustomerID FROM Customers WHERE (((Customers.Active)=No));",
         4,
         {"10", "19", "33", "36"}},
        {"False",
         u"SELECT Customers.CustomerID FROM Customers WHERE Customers.Active=False;",
         4,
         {"10"}},
        {"Off",
         u"SELECT Customers.CustomerID FROM Customers WHERE Customers.Active=Off;",
         4,
         {"10"}},
        {"Yes", u"SELECT Count(*) FROM Orders WHERE Orders.Paid=Yes;", 1, {"481"}},
        {"True and On", u"SELECT Count(*) FROM Orders WHERE Paid=True And Not Paid=On;", 1, {"0"}},
        {"& concatenation",
         u"SELECT [ContactName] & \" (\" & [City] & \")\" AS Who\r\nFROM Customers\r\nWHERE "
         u"(((Customers.CustomerID)=1));\r\n",
         1,
         {"Amélie Rousseau (Lyon)"}},
        {"& takes Null as empty, + gives Null",
         u"SELECT [SKU] & [Stock] & \"|\" AS A, \"x\" + [Stock] AS B, [SKU] + \"!\" AS C FROM "
         u"Products WHERE SKU=\"VS-BBR-0030\";",
         1,
         {"VS-BBR-0030||Null|VS-BBR-0030!"}},
        {"Like with * ",
         u"SELECT SKU FROM Products WHERE (((Products.SKU) Like \"vs-tyr*\"));",
         6,
         {}},
        {"Like with ?",
         u"SELECT SKU FROM Products WHERE SKU Like \"VS-?\?\?-0012\";",
         1,
         {"VS-SPK-0012"}},
        {"Like with [A-C]",
         u"SELECT CustomerID FROM Customers WHERE CompanyName Like \"[A-C]*\";",
         16,
         {}},
        {"Like with #", u"SELECT SKU FROM Products WHERE [Product Name] Like \"*#*\";", 51, {}},
        {"In a list",
         u"SELECT CustomerID FROM Customers WHERE CustomerID In (3,1,40) ORDER BY CustomerID;",
         3,
         {"1", "3", "40"}},
        {"GROUP BY and HAVING with Sum",
         u"SELECT [Order Details].SKU, Sum([Order Details].Quantity) AS SumOfQuantity\r\nFROM "
         u"[Order Details]\r\nGROUP BY [Order Details].SKU\r\nHAVING "
         u"(((Sum([Order Details].Quantity))>100))\r\nORDER BY Sum([Order Details].Quantity) DESC;"
         u"\r\n",
         31,
         {"VS-SPK-0012|1080", "VS-CBL-0500|1075", "VS-SPK-2292|1044"}},
        {"Sum Avg Min Max First Last Count",
         u"SELECT Sum(Quantity), Avg(Quantity), Min(Quantity), Max(Quantity), First(Quantity), "
         u"Last(Quantity), Count(*) FROM [Order Details];",
         1,
         {"13159|8.77266666666667|1|144|20|4|1500"}},
        {"StDev and Var",
         u"SELECT Round(StDev(Quantity),6), Round(Var(Quantity),6) FROM [Order Details];",
         1,
         {"14.231843|202.54535"}},
        {"Sum of Currency stays exact",
         u"SELECT Sum([Unit Price]) FROM Products;",
         1,
         {"1760.5350"}},
        {"ORDER BY a position",
         u"SELECT SKU, Stock FROM Products WHERE Stock Is Not Null ORDER BY 2 DESC, 1;",
         59,
         {"VS-TOL-0001|1468", "VS-CBL-0004|1464", "VS-CBL-0015|1255"}},
        {"ORDER BY an alias",
         u"SELECT Products.SKU, [Unit Price]*[Stock] AS [Stock Value]\r\nFROM Products\r\nWHERE "
         u"(((Products.Stock) Is Not Null))\r\nORDER BY [Stock Value] DESC , Products.SKU;\r\n",
         59,
         {"VS-TOL-0016|6225.0000", "VS-TOL-0001|5725.2000", "VS-TUB-0500|5145.0000"}},
        {"ORDER BY an expression",
         u"SELECT SKU FROM Products WHERE Stock Is Not Null ORDER BY [Unit Price]*[Stock] DESC;",
         59,
         {"VS-TOL-0016", "VS-TOL-0001", "VS-TUB-0500"}},
        {"Nz and IIf",
         u"SELECT Sum(Nz([Stock],0)) AS S, Sum(IIf([Stock]<0,1,0)) AS N FROM Products;",
         1,
         {"15017|1"}},
        {"WITH OWNERACCESS OPTION",
         u"SELECT Count(*) FROM Suppliers\r\nWITH OWNERACCESS OPTION;\r\n",
         1,
         {"10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        std::int32_t count = -1;
        lines rows;
        try {
            rows = run(c.sql, &count);
        } catch (const dao_exception& e) {
            ADD_FAILURE() << e.number() << ": " << e.message();
            continue;
        }
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_EQ(count, static_cast<std::int32_t>(c.rows));
        ASSERT_GE(rows.size(), c.first.size());
        EXPECT_EQ(lines(rows.begin(), rows.begin() + static_cast<long>(c.first.size())), c.first);
    }
}

struct function_case {
    const char16_t* expression;  // over the row of order 1 (dated 2023-01-02)
    const char* value;
};

TEST_F(dao_access_sql, the_common_functions_compute_as_access_does) {
    const function_case cases[] = {
        {u"IIf([Paid],\"paid\",\"open\")", "paid"},
        {u"Nz(Null,\"none\")", "none"},
        {u"Format([Order Date],\"Short Date\")", "1/2/2023"},
        {u"Format([Order Date],\"Long Date\")", "Monday, January 2, 2023"},
        {u"Format([Order Date],\"yyyy-mm-dd\")", "2023-01-02"},
        {u"Format([Order Date],\"mmmm yyyy\")", "January 2023"},
        {u"Format([Ship Time],\"hh:nn\")", "08:20"},
        {u"Format(1234.5,\"Currency\")", "$1,234.50"},
        {u"Format(1234.5,\"#,##0.00\")", "1,234.50"},
        {u"Format(0.15,\"Percent\")", "15.00%"},
        {u"DatePart(\"q\",[Order Date])", "1"},
        {u"DatePart(\"w\",[Order Date])", "2"},
        {u"DateAdd(\"m\",1,#1/31/2023#)", "2023-02-28"},
        {u"DateAdd(\"d\",30,[Order Date])", "2023-02-01"},
        {u"DateDiff(\"d\",[Order Date],#3/1/2023#)", "58"},
        {u"DateDiff(\"m\",#12/31/2022#,[Order Date])", "1"},
        {u"DateSerial(2024,2,30)", "2024-03-01"},
        {u"Year([Order Date]) & \"-\" & Month([Order Date]) & \"-\" & Day([Order Date])",
         "2023-1-2"},
        {u"Left(\"Velo Supply\",4)", "Velo"},
        {u"Right(\"Velo Supply\",6)", "Supply"},
        {u"Mid(\"Velo Supply\",6)", "Supply"},
        {u"Mid(\"Velo Supply\",2,3)", "elo"},
        {u"Len(\"Velo Supply\")", "11"},
        {u"InStr(\"abcabc\",\"c\")", "3"},
        {u"InStr(4,\"abcabc\",\"c\")", "6"},
        {u"InStr(\"abc\",\"C\")", "3"},
        {u"Trim(\"  a b  \")", "a b"},
        {u"UCase(\"Vélo\")", "VÉLO"},
        {u"LCase(\"VÉLO\")", "vélo"},
        {u"Replace(\"a-b-c\",\"-\",\"+\")", "a+b+c"},
        {u"CCur(\"1.00005\")", "1.0000"},
        {u"CCur(\"1.00015\")", "1.0002"},
        {u"CDbl(\"1.5\")", "1.5"},
        {u"CLng(2.5)", "2"},
        {u"CLng(3.5)", "4"},
        {u"CInt(-2.5)", "-2"},
        {u"CStr([Order Date])", "1/2/2023"},
        {u"CDate(\"2023-01-02\")", "2023-01-02"},
        {u"Val(\"12abc\")", "12"},
        {u"Val(\" 1 2 3\")", "123"},
        {u"Int(-2.5)", "-3"},
        {u"Fix(-2.5)", "-2"},
        {u"Round(2.5)", "2"},
        {u"Round(3.5)", "4"},
        {u"Round(1.2345,2)", "1.23"},
        {u"Abs(-3)", "3"},
        {u"7\\2", "3"},
        {u"7.5\\2", "4"},
        {u"-7 Mod 3", "-1"},
        {u"7.5 Mod 2", "0"},
        {u"7/2", "3.5"},
    };
    for (const auto& c : cases) {
        const std::u16string expression = c.expression;
        SCOPED_TRACE(dao_test::utf8(expression));
        try {
            const lines rows =
                run(u"SELECT " + expression + u" AS V FROM Orders WHERE Orders.OrderID=1;");
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0], c.value);
        } catch (const dao_exception& e) {
            ADD_FAILURE() << e.number() << ": " << e.message();
        }
    }
}

TEST_F(dao_access_sql, result_columns_take_the_types_access_gives_them) {
    auto recordset = database_->get_query(
        u"Q",
        u"SELECT Sum([Unit Price]) AS A, Count(*) AS B, IIf([Stock]>0,\"in\",\"out\") AS C, "
        u"Max([Discount]) AS D, Max([Discount])*1 AS E, Sum(Stock) AS F, Avg(Stock) AS G\r\n"
        u"FROM Products INNER JOIN [Order Details] ON Products.SKU = [Order Details].SKU\r\n"
        u"GROUP BY IIf([Stock]>0,\"in\",\"out\");\r\n",
        udb_open_read);
    const udb_schema& schema = recordset->schema();
    ASSERT_EQ(schema.size(), 7u);
    EXPECT_EQ(schema[0].vartype, VT_CY);
    EXPECT_EQ(schema[1].vartype, VT_I4);
    EXPECT_EQ(schema[2].vartype, VT_BSTR);
    EXPECT_EQ(schema[3].vartype, VT_R4);
    EXPECT_EQ(schema[4].vartype, VT_R8);
    EXPECT_EQ(schema[5].vartype, VT_R8);
    EXPECT_EQ(schema[6].vartype, VT_R8);
    // A Single widens to Double exactly: 0.15 stored as a Single is 0.150000005960464.
    const lines widened =
        run(u"SELECT TOP 1 [Discount]*1 FROM [Order Details] WHERE [Discount]>0.14 And "
            u"[Discount]<0.16;");
    ASSERT_EQ(widened.size(), 1u);
    EXPECT_EQ(widened[0], "0.150000005960464");
}

struct refusal_case {
    const char16_t* sql;
    std::int32_t number;
    const char* message;  // the start of Access's text
};

TEST_F(dao_access_sql, texts_access_refuses_are_refused_with_its_number_and_text) {
    const refusal_case cases[] = {
        {u"SELECT * FROM Orderz;", 3078,
         "The database engine cannot find the input table or query 'Orderz'."},
        {u"SELECT * FROM Orders;; ", 3142, "Characters found after end of SQL statement."},
        {u"SELECT Customers.CustomerID FROM Customers INNER JOIN Orders;", 3131,
         "Syntax error in FROM clause."},
        {u"UPDATE Orders SET Paid = True;", 3219, "Invalid operation"},
        {u"SELECT CompanyName, Count(*) FROM Customers;", 3122,
         "You tried to execute a query that does not include the specified expression "
         "'CompanyName' as part of an aggregate function."},
        {u"SELECT [Unknown Field] FROM Customers;", 3061, "Too few parameters. Expected 1."},
        {u"SELECT City FROM Customers UNION SELECT City, Country FROM Suppliers;", 3307,
         "The number of columns in the two selected tables or queries of a union query do not "
         "match."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dao_test::utf8(c.sql));
        try {
            run(c.sql);
            ADD_FAILURE() << "ran";
        } catch (const dao_exception& e) {
            EXPECT_EQ(e.number(), c.number) << e.message();
            EXPECT_EQ(e.message().rfind(c.message, 0), 0u) << e.message();
        }
    }
}

}  // namespace
