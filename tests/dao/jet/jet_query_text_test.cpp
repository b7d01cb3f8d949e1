// Saved queries rebuilt from their MSysQueries rows: the parts of a SELECT from rows made
// here, and the queries Access itself saved in the corpus's queryTest databases.

#include <gtest/gtest.h>

#include <map>

#include "dao/jet/jet_database.h"
#include "dao/jet/jet_engine.h"
#include "dao/jet/query/jet_query_text.h"
#include "jet_test_files.h"
#include "tk/text/tk_utf.h"

namespace {

namespace attr = jet_query_attribute;

jet_query_row row(std::uint8_t attribute, std::u16string expression = {}, std::int16_t flag = 0,
                  std::u16string name1 = {}, std::u16string name2 = {}) {
    jet_query_row r;
    r.attribute = attribute;
    r.expression = std::move(expression);
    r.flag = flag;
    r.has_flag = true;
    r.name1 = std::move(name1);
    r.name2 = std::move(name2);
    return r;
}

std::string select_text(const std::vector<jet_query_row>& rows) {
    return tk_utf16_to_utf8(jet_query_sql(jet_query_kind::select, rows));
}

TEST(jet_query_text, a_select_is_rebuilt_part_by_part) {
    std::vector<jet_query_row> rows = {row(attr::type, {}, 1), row(attr::flags, {}, 1),
                                       row(attr::table, {}, 0, u"Orders")};
    EXPECT_EQ(select_text(rows), "SELECT * FROM Orders;");

    rows[1] = row(attr::flags, {}, 0);
    rows.push_back(row(attr::column, u"Orders.ID"));
    rows.push_back(row(attr::column, u"[Unit Price]*2", 0, u"Twice Price"));
    rows.push_back(row(attr::table, {}, 0, u"Order Details", u"D"));
    EXPECT_EQ(select_text(rows),
              "SELECT Orders.ID, [Unit Price]*2 AS [Twice Price] FROM Orders, [Order Details] AS "
              "D;");

    rows.push_back(row(attr::where, u"((Orders.ID)>5)"));
    rows.push_back(row(attr::group_by, u"Orders.ID"));
    rows.push_back(row(attr::group_by, u"[Unit Price]*2"));
    rows.push_back(row(attr::having, u"((Count(*))>1)"));
    rows.push_back(row(attr::order_by, u"Orders.ID", 0, u"D"));
    rows.push_back(row(attr::order_by, u"[Unit Price]*2"));
    rows.push_back(row(attr::parameter, {}, 8, u"Start Date"));
    rows.push_back(row(attr::parameter, {}, 4, u"N"));
    EXPECT_EQ(select_text(rows),
              "PARAMETERS [Start Date] DateTime, N Long; SELECT Orders.ID, [Unit Price]*2 AS "
              "[Twice Price] FROM Orders, [Order Details] AS D WHERE ((Orders.ID)>5) GROUP BY "
              "Orders.ID, [Unit Price]*2 HAVING ((Count(*))>1) ORDER BY Orders.ID DESC, [Unit "
              "Price]*2;");
    EXPECT_EQ(jet_query_parameters(rows), (std::vector<std::u16string>{u"Start Date", u"N"}));
}

TEST(jet_query_text, distinct_distinctrow_top_and_owner_access_come_from_the_flags) {
    struct flag_case {
        std::int16_t flags;
        std::u16string top;
        const char* sql;
    };
    const flag_case cases[] = {
        {2, {}, "SELECT DISTINCT ID FROM T;"},
        {8, {}, "SELECT DISTINCTROW ID FROM T;"},
        {0x10, u"5", "SELECT TOP 5 ID FROM T;"},
        {0x30, u"25", "SELECT TOP 25 PERCENT ID FROM T;"},
        {0x12, u"3", "SELECT DISTINCT TOP 3 ID FROM T;"},
        {4, {}, "SELECT ID FROM T WITH OWNERACCESS OPTION;"},
        {1, {}, "SELECT ID, * FROM T;"},
    };
    for (const auto& c : cases) {
        const std::vector<jet_query_row> rows = {row(attr::flags, {}, c.flags, c.top),
                                                 row(attr::column, u"ID"),
                                                 row(attr::table, {}, 0, u"T")};
        EXPECT_EQ(select_text(rows), c.sql);
    }
}

TEST(jet_query_text, joins_nest_as_access_nests_them) {
    const std::vector<jet_query_row> rows = {
        row(attr::column, u"A.x"),
        row(attr::table, {}, 0, u"A"),
        row(attr::table, {}, 0, u"B"),
        row(attr::table, {}, 0, u"C"),
        row(attr::table, {}, 0, u"Order Details", u"D"),
        row(attr::table, {}, 0, u"E"),
        row(attr::join, u"A.k = B.k", 2, u"A", u"B"),
        row(attr::join, u"B.k = C.k", 1, u"B", u"C"),
        row(attr::join, u"B.j = C.j", 1, u"B", u"C"),
        row(attr::join, u"D.k = C.k", 3, u"D", u"C"),
    };
    EXPECT_EQ(select_text(rows),
              "SELECT A.x FROM E, [Order Details] AS D RIGHT JOIN ((A LEFT JOIN B ON A.k = B.k) "
              "INNER JOIN C ON (B.k = C.k) AND (B.j = C.j)) ON D.k = C.k;");
}

TEST(jet_query_text, a_union_is_its_stored_parts_on_one_line) {
    std::vector<jet_query_row> rows = {
        row(attr::type, {}, 9),
        row(attr::table, u"SELECT a\r\nFROM T\r\nWHERE b = 'x\r\ny'", 0, {}, u"X7YZ_____1"),
        row(attr::table, u"SELECT a FROM U ", 0, {}, u"X7YZ_____2"),
        row(attr::flags, {}, 3),
        row(attr::order_by, u"a"),
    };
    EXPECT_EQ(tk_utf16_to_utf8(jet_query_sql(jet_query_kind::union_query, rows)),
              "SELECT a FROM T WHERE b = 'x\r\ny' UNION SELECT a FROM U ORDER BY a;");
    rows[3].flag = 1;
    EXPECT_EQ(tk_utf16_to_utf8(jet_query_sql(jet_query_kind::union_query, rows)),
              "SELECT a FROM T WHERE b = 'x\r\ny' UNION ALL SELECT a FROM U ORDER BY a;");
}

TEST(jet_query_text, the_kind_comes_from_the_catalog_flags_then_the_type_row) {
    const std::vector<jet_query_row> update_rows = {row(attr::type, {}, 4)};
    EXPECT_EQ(jet_query_kind_of(0, update_rows), jet_query_kind::update);
    EXPECT_EQ(jet_query_kind_of(0, {}), jet_query_kind::select);
    EXPECT_EQ(jet_query_kind_of(16, {}), jet_query_kind::crosstab);
    EXPECT_EQ(jet_query_kind_of(128 | 8, {}), jet_query_kind::union_query);
    EXPECT_EQ(jet_query_kind_of(112, {}), jet_query_kind::pass_through);
    EXPECT_EQ(jet_query_kind_of(96, {}), jet_query_kind::data_definition);
    EXPECT_EQ(jet_query_kind_of(80, {}), jet_query_kind::make_table);
    EXPECT_EQ(jet_query_kind_of(64, {}), jet_query_kind::append);
    EXPECT_EQ(jet_query_kind_of(32, {}), jet_query_kind::delete_rows);
    EXPECT_EQ(jet_query_sql(jet_query_kind::update, update_rows), u"");
}

TEST(jet_query_text, the_queries_access_saved_in_the_corpus_are_read_in_every_format) {
    const std::map<std::string, jet_query_kind> kinds = {
        {"SelectQuery", jet_query_kind::select},
        {"UnionQuery", jet_query_kind::union_query},
        {"CrosstabQuery", jet_query_kind::crosstab},
        {"MakeTableQuery", jet_query_kind::make_table},
        {"AppendQuery", jet_query_kind::append},
        {"UpdateQuery", jet_query_kind::update},
        {"DeleteQuery", jet_query_kind::delete_rows},
        {"DataDefinitionQuery", jet_query_kind::data_definition},
        {"PassthroughQuery", jet_query_kind::pass_through},
    };
    const std::string select =
        "SELECT DISTINCT Table1.*, Table2.col1, Table2.col2, Table3.col3 FROM (Table1 LEFT JOIN "
        "Table3 ON Table1.col1 = Table3.col1) INNER JOIN Table2 ON (Table3.col1 = Table2.col1) "
        "AND (Table3.col1 = Table2.col2) WHERE (((Table2.col2)=\"foo\" Or (Table2.col2) In "
        "(\"buzz\",\"bazz\"))) ORDER BY Table2.col1;";
    const std::string union_text =
        "Select Table1.col1, Table1.col2 where Table1.col1 = \"foo\" UNION Select Table2.col1, "
        "Table2.col2 UNION ALL Select Table3.col1, Table3.col2 where Table3.col3 > \"blah\";";
    for (const char* file :
         {"jackcess/V1997/queryTestV1997.mdb", "jackcess/V2000/queryTestV2000.mdb",
          "jackcess/V2003/queryTestV2003.mdb", "jackcess/V2007/queryTestV2007.accdb",
          "jackcess/V2010/queryTestV2010.accdb"}) {
        SCOPED_TRACE(file);
        auto engine = jet_engine::create(3);
        auto database = engine->open_database(corpus_fixture(file), false, true, u"");
        std::map<std::string, jet_query_kind> read;
        for (const auto& query : database->querydefs()) {
            read[tk_utf16_to_utf8(query.name)] = query.kind;
            const std::string sql = tk_utf16_to_utf8(query.sql);
            if (query.kind == jet_query_kind::select) {
                EXPECT_EQ(sql, select);
            } else if (query.kind == jet_query_kind::union_query) {
                EXPECT_EQ(sql, union_text);
            } else {
                EXPECT_EQ(sql, "") << tk_utf16_to_utf8(query.name);
            }
            EXPECT_TRUE(query.parameters.empty() || query.kind == jet_query_kind::update);
        }
        EXPECT_EQ(read, kinds);
        ASSERT_NE(database->find_querydef(u"updatequery"), nullptr);
        EXPECT_EQ(database->find_querydef(u"updatequery")->parameters,
                  std::vector<std::u16string>{u"User Name"});
        EXPECT_EQ(database->find_querydef(u"Table1"), nullptr);
    }
}

}  // namespace
