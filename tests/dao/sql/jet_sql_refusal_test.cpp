// What a query cannot be, and what it cannot do: each fails with Access's number and a
// message that names the cause; nothing of the text reaches SQLite but as a value.

#include <gtest/gtest.h>

#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/functions/jet_sql_functions.h"
#include "dao/sql/jet_sql_session.h"
#include "jet_sql_memory_source.h"
#include "jet_sql_test_rows.h"

namespace {

struct refusal_case {
    const char16_t* sql;
    std::int32_t number;
    const char* names;  // a part of the message
};

class jet_sql_refusal : public ::testing::Test {
  protected:
    void SetUp() override {
        source_.add_table(u"T", {{u"ID", jet_sql_long, 4}, {u"Name", jet_sql_text, 20}},
                          {{int_cell(1), text_cell(u"a")}, {int_cell(2), text_cell(u"b")}});
        source_.add_table(u"sqlite_master", {{u"x", jet_sql_text, 10}}, {{text_cell(u"mine")}});
    }

    // The error of opening the query and reading its first row.
    void expect_refused(const refusal_case& c) {
        SCOPED_TRACE(tk_utf16_to_utf8(c.sql));
        try {
            auto cursor = session_.open(c.sql);
            if (cursor->next()) {
                for (size_t i = 0; i < cursor->columns().size(); ++i) {
                    cursor->value(i);
                }
            }
            ADD_FAILURE() << "no error";
        } catch (const jet_sql_error& error) {
            EXPECT_EQ(error.number(), c.number) << error.what();
            EXPECT_EQ(error.code(), jet_sql_error::category + c.number);
            EXPECT_NE(std::string(error.what()).find(c.names), std::string::npos) << error.what();
        }
        EXPECT_FALSE(session_.test(c.sql));
    }

    jet_sql_memory_source source_;
    jet_sql_session session_{source_};
};

const refusal_case untranslatable[] = {
    {u"TRANSFORM Sum(ID) SELECT Name FROM T GROUP BY Name PIVOT ID", 3251, "TRANSFORM"},
    {u"SELECT Name FROM T PIVOT ID", 3251, "PIVOT"},
    // A copy has no one to ask for the values of parameters: they are named.
    {u"PARAMETERS [p] Long, [Start Date] DateTime, Region Text ( 255 );\r\nSELECT * FROM T WHERE "
     u"ID = [p];",
     3061, "Expected 3. The query's parameters have no value: p, Start Date, Region."},
    {u"PARAMETERS [p] Long; SELECT * FROM T WHERE ID = [p] Or ID = [q]", 3061,
     "Expected 2. The query's parameters have no value: p. No field of the query's tables is "
     "named [q]."},
    {u"PARAMETERS [p]; SELECT * FROM T", 3139, "PARAMETER"},
    {u"PARAMETERS [p] Long; UPDATE T SET ID = [p]", 3219, "UPDATE"},
    {u"INSERT INTO T (ID) VALUES (3)", 3219, "INSERT"},
    {u"UPDATE T SET Name = 'x'", 3219, "UPDATE"},
    {u"DELETE FROM T", 3219, "DELETE"},
    {u"DROP TABLE T", 3219, "DROP"},
    {u"CREATE TABLE X (a int)", 3219, "CREATE"},
    {u"SELECT * INTO X FROM T", 3219, "SELECT ... INTO"},
    {u"SELECT * FROM T IN 'other.mdb'", 3251, "FROM ... IN"},
    {u"PROCEDURE p; SELECT * FROM T", 3251, "PROCEDURE"},
    {u"SELECT Foo(1) FROM T", 3085, "'Foo'"},
    {u"SELECT DLookup('ID', 'T') FROM T", 3085, "'DLookup'"},
    {u"SELECT load_extension('x')", 3085, "'load_extension'"},
    {u"SELECT sqlite_version()", 3085, "'sqlite_version'"},
    {u"EXECUTE p", 3129, "expected 'DELETE'"},
    {u"", 3129, "SELECT"},
};

const refusal_case syntax_errors[] = {
    {u"SELECT * FROM Missing", 3078, "'Missing'"},
    {u"SELECT Nope FROM T", 3061, "Nope"},
    {u"SELECT T.Nope, Other.ID FROM T", 3061, "Expected 2"},
    {u"SELECT * FROM T WHERE ID = [Forms]![Orders]![ID]", 3061, "[Forms]![Orders]![ID]"},
    {u"SELECT ID FROM T, T AS U", 3079, "'ID'"},
    {u"SELECT * FROM T WHERE", 3075, "Syntax error"},
    {u"SELECT ID Name FROM T", 3075, "'ID Name'"},
    {u"SELECT * FROM T WHERE ID = = 1", 3075, "'ID = ='"},
    {u"SELECT * FROM T;;", 3142, "after end"},
    {u"SELECT * FROM T; DROP TABLE T", 3142, "after end"},
    {u"SELECT 'abc FROM T", 3075, "string"},
    {u"SELECT [abc FROM T", 3126, "bracketing"},
    {u"SELECT `abc FROM T", 3126, "bracketing"},
    {u"SELECT `` FROM T", 3126, "bracketing"},
    {u"SELECT * FROM T WHERE ID = @ID Or Name = @Name", 3061, "Expected 2"},
    {u"SELECT * FROM T WHERE ID = @", 3075, "Syntax error"},
    {u"SELECT #13/45/2003#", 3075, "date"},
    {u"SELECT #1/1/2003", 3075, "date"},
    {u"SELECT * FROM T INNER JOIN T AS U", 3131, "FROM clause"},
    {u"SELECT * FROM T CROSS JOIN T AS U", 3131, "FROM clause"},
    {u"SELECT * FROM", 3131, "FROM clause"},
    {u"SELECT FROM T", 3141, "reserved word"},
    {u"SELECT", 3141, "reserved word"},
    {u"SELECT TOP 0 * FROM T", 3141, "reserved word"},
    {u"SELECT TOP 1.5 * FROM T", 3141, "reserved word"},
    {u"SELECT * FROM T ORDER ID", 3138, "ORDER BY"},
    {u"SELECT Left(Name) FROM T", 3075, "Wrong number of arguments"},
    {u"SELECT Sum(*) FROM T", 3075, "Syntax error"},
    {u"SELECT * FROM T WHERE Name = 5", 3464, "Data type mismatch"},
    {u"SELECT * FROM T WHERE ID = '1'", 3464, "Data type mismatch"},
    {u"SELECT Name, Count(*) FROM T", 3122, "'Name'"},
    {u"SELECT Name FROM T GROUP BY ID", 3122, "'Name'"},
    {u"SELECT ID FROM T GROUP BY ID ORDER BY Name", 3122, "'Name'"},
    {u"SELECT * FROM T GROUP BY Name", 3120, "'*'"},
    {u"SELECT DISTINCT Name FROM T ORDER BY ID", 3093, "(ID)"},
    {u"SELECT ID FROM T UNION SELECT ID, Name FROM T", 3307, "union"},
    {u"SELECT ID FROM T UNION SELECT ID FROM T ORDER BY Name", 3138, "(Name)"},
    {u"SELECT * FROM T WHERE Count(*) > 1", 3096, "WHERE clause"},
    {u"SELECT Sum(Count(ID)) FROM T", 3095, "(Count(ID))"},
    // Access SQL has no comments: /* is a division and a star.
    {u"SELECT 4/*2*/2", 3075, "'4/*'"},
    {u"SELECT (SELECT ID, Name FROM T) FROM T", 3306, "subquery"},
    {u"SELECT * FROM T WHERE ID In (SELECT ID, Name FROM T)", 3306, "subquery"},
};

const refusal_case runtime_errors[] = {
    {u"SELECT 1/0", 11, "Division by zero"},
    {u"SELECT 1 Mod 0", 11, "Division by zero"},
    {u"SELECT 1 \\ 0.4", 11, "Division by zero"},
    {u"SELECT CLng(Null)", 94, "Invalid use of Null"},
    {u"SELECT CLng('abc')", 13, "Type mismatch"},
    {u"SELECT CLng(3000000000)", 6, "Overflow"},
    {u"SELECT CInt(40000)", 6, "Overflow"},
    {u"SELECT 2147483647 + 1 AS x FROM T", 6, "Overflow"},
    {u"SELECT Left('a', -1)", 5, "Invalid procedure call"},
    {u"SELECT Mid('a', 0)", 5, "Invalid procedure call"},
    {u"SELECT DateAdd('x', 1, #1/1/2003#)", 5, "Invalid procedure call"},
    {u"SELECT DateAdd('yyyy', 9000, #1/1/2003#)", 5, "Invalid procedure call"},
    {u"SELECT * FROM T WHERE Name Like '[a'", 93, "pattern"},
    {u"SELECT Replace(Null, 'a', 'b')", 94, "Invalid use of Null"},
    {u"SELECT Sqr(-1)", 5, "Invalid procedure call"},
    {u"SELECT 'a' + 1", 13, "Type mismatch"},
    {u"SELECT CDate('not a date')", 13, "Type mismatch"},
};

TEST_F(jet_sql_refusal, untranslatable_syntax_is_named) {
    for (const auto& c : untranslatable) {
        expect_refused(c);
    }
}

TEST_F(jet_sql_refusal, syntax_errors_carry_access_numbers) {
    for (const auto& c : syntax_errors) {
        expect_refused(c);
    }
}

TEST_F(jet_sql_refusal, runtime_errors_carry_access_numbers) {
    for (const auto& c : runtime_errors) {
        expect_refused(c);
    }
}

TEST_F(jet_sql_refusal, deep_nesting_is_too_complex) {
    std::u16string deep = u"SELECT ";
    for (int i = 0; i < 1000; ++i) {
        deep += u"(";
    }
    deep += u"1";
    for (int i = 0; i < 1000; ++i) {
        deep += u")";
    }
    expect_refused({deep.c_str(), 3360, "too complex"});
    std::u16string chain = u"SELECT 1";
    for (int i = 0; i < 5000; ++i) {
        chain += u" + 1";
    }
    expect_refused({chain.c_str(), 3360, "too complex"});
    std::u16string nots = u"SELECT ";
    for (int i = 0; i < 1000; ++i) {
        nots += u"Not ";
    }
    nots += u"1";
    expect_refused({nots.c_str(), 3360, "too complex"});
    expect_refused({std::u16string(70000, u' ').c_str(), 3360, "too complex"});
}

// The query's text is outside input: whatever it holds stays a value of the one SELECT.
TEST_F(jet_sql_refusal, text_of_the_query_stays_data) {
    auto read = [&](std::u16string_view sql) {
        auto cursor = session_.open(sql);
        return jet_sql_test_read(*cursor);
    };
    using lines = std::vector<std::string>;
    EXPECT_EQ(read(u"SELECT 'x''); ATTACH DATABASE ''/tmp/x'' AS y; --' AS s"),
              lines({"x'); ATTACH DATABASE '/tmp/x' AS y; --"}));
    EXPECT_EQ(read(u"SELECT \"a\"\" OR 1=1 --\" AS s"), lines({"a\" OR 1=1 --"}));
    EXPECT_EQ(read(u"SELECT 5--3 AS s"), lines({"8"}));
    // An Access table that happens to bear SQLite's catalog's name is that table.
    EXPECT_EQ(read(u"SELECT x FROM sqlite_master"), lines({"mine"}));
    EXPECT_EQ(read(u"SELECT x FROM [sqlite_master] WHERE x = 'MINE'"), lines({"mine"}));
    // A NUL inside a literal is kept, not taken for the end of the statement.
    const std::u16string with_nul = std::u16string(u"SELECT Len('a") + char16_t(0) + u"b') AS n";
    EXPECT_EQ(read(with_nul), lines({"3"}));
    EXPECT_EQ(read(u"SELECT Len('a' & Chr(0) & 'b') AS n"), lines({"3"}));
}

TEST_F(jet_sql_refusal, only_our_functions_and_a_few_of_sqlites_are_callable) {
    for (const char* name : {"jet_len", "jet_format", "count", "max", "coalesce", "rank"}) {
        EXPECT_TRUE(jet_sql_function_allowed(name)) << name;
    }
    for (const char* name : {"load_extension", "readfile", "writefile", "sqlite_version", "printf",
                             "randomblob", "zeroblob", "fts3_tokenizer", "like", "glob"}) {
        EXPECT_FALSE(jet_sql_function_allowed(name)) << name;
    }
}

}  // namespace
