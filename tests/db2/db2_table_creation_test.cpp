#include <gtest/gtest.h>

#include "db2/cli/db2_exception.h"
#include "db2/rows/db2_recordset.h"
#include "db2_test_database.h"
#include "db2_test_values.h"
#include "support_odbc.h"
#include "support_trace_capture.h"
#include "tk/text/tk_utf.h"

namespace {

using table_rows = std::vector<std::vector<std::string>>;

// One column of every value type the model gives a DB2 type to, with a default where the
// type takes one.
udb_schema every_type() {
    const SYSTEMTIME moment = ole_calendar(2001, 2, 3, 4, 5, 6);
    udb_schema s;
    s.add(t_ftd(4, u"ID", VT_I4, true, true));
    s.add(t_ftd(2, u"I2", VT_I2, false, false, ole_variant(short{-5})));
    s.add(t_ftd(1, u"UI1", VT_UI1, false, false));
    s.add(t_ftd(4, u"UI2", VT_UI2, false, false));
    s.add(t_ftd(4, u"UI4", VT_UI4, false, false, ole_variant(7u)));
    s.add(t_ftd(8, u"I8", VT_I8, false, false, ole_variant(7LL)));
    s.add(t_ftd(4, u"R4", VT_R4, false, false, ole_variant(1.5f)));
    s.add(t_ftd(8, u"R8", VT_R8, false, false, ole_variant(u"0.00")));
    s.add(t_ftd(8, u"CY", VT_CY, true, false, ole_variant(u"12.345")));
    s.add(t_ftd(8, u"D", VT_DATE, false, false, ole_variant(moment), 2));
    s.add(t_ftd(8, u"TM", VT_DATE, false, false, ole_variant(u"10:20:30"), 3));
    s.add(t_ftd(8, u"TS", VT_DATE, false, false, ole_variant(moment), 1));
    s.add(t_ftd(255, u"TXT", VT_BSTR, false, false, ole_variant(u"it's")));
    s.add(t_ftd(0, u"MEMO", VT_BSTR, true, false, ole_variant(u"m")));
    s.add(t_ftd(1, u"B", VT_BOOL, false, false, ole_variant(true)));
    s.add(t_ftd(1, u"I1", VT_I1, false, false));
    s.add(t_ftd(16, u"DEC", VT_DECIMAL, false, false, ole_variant(u"1.5"), (28 << 8) | 6));
    s.add(t_ftd(16, u"DF", VT_DECIMAL, false, false, ole_variant(), (38 << 8) | 2));
    s.add(t_ftd(100, u"BIN", VT_BLOB, false, false));
    s.add(t_ftd(0, u"OLE", VT_BLOB, false, false));
    return s;
}

TEST(db2_create_table, gives_every_value_type_its_db2_column) {
    db2_test_database db;
    db.take_log();
    const auto recordset = db.database->create_table(u"ALL", every_type(), udb_indexes());
    const std::vector<std::string> log = db.take_log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0],
              "CREATE TABLE \"ALL\" (\"ID\" INTEGER NOT NULL GENERATED ALWAYS AS IDENTITY , "
              "\"I2\" SMALLINT DEFAULT -5, \"UI1\" SMALLINT, \"UI2\" INTEGER, \"UI4\" BIGINT "
              "DEFAULT 7, \"I8\" BIGINT, \"R4\" FLOAT DEFAULT 1.500000e+00, \"R8\" DOUBLE "
              "DEFAULT 0.00, \"CY\" DECIMAL(19, 4) DEFAULT 12.345 NOT NULL, \"D\" DATE DEFAULT "
              "'2001-02-03', \"TM\" TIME DEFAULT '10:20:30', \"TS\" TIMESTAMP DEFAULT "
              "'2001-02-03 04:05:06', \"TXT\" VARGRAPHIC(255)  DEFAULT 'it''s', \"MEMO\" CLOB, "
              "\"B\" CHAR(1) DEFAULT '1', \"I1\" CHAR(1), \"DEC\" DECIMAL(28,6) DEFAULT 1.5, "
              "\"DF\" DECFLOAT(34), \"BIN\" VARCHAR(100) FOR BIT DATA, \"OLE\" BLOB)");
    // No index was asked for: the index catalog is not read.
    EXPECT_FALSE(db2_test_logged(log, "SELECT INDNAME FROM SYSCAT.INDEXES"));

    const table_rows expected = {
        {"ID", "INTEGER", "4", "0", "N", "Y", "A", "NULL"},
        {"I2", "SMALLINT", "2", "0", "Y", "N", " ", "-5"},
        {"UI1", "SMALLINT", "2", "0", "Y", "N", " ", "NULL"},
        {"UI2", "INTEGER", "4", "0", "Y", "N", " ", "NULL"},
        {"UI4", "BIGINT", "8", "0", "Y", "N", " ", "7"},
        {"I8", "BIGINT", "8", "0", "Y", "N", " ", "NULL"},
        {"R4", "DOUBLE", "8", "0", "Y", "N", " ", "1.500000e+00"},
        {"R8", "DOUBLE", "8", "0", "Y", "N", " ", "0.00"},
        {"CY", "DECIMAL", "19", "4", "N", "N", " ", "12.345"},
        {"D", "DATE", "4", "0", "Y", "N", " ", "'2001-02-03'"},
        {"TM", "TIME", "3", "0", "Y", "N", " ", "'10:20:30'"},
        {"TS", "TIMESTAMP", "10", "6", "Y", "N", " ", "'2001-02-03 04:05:06'"},
        {"TXT", "VARGRAPHIC", "255", "0", "Y", "N", " ", "'it''s'"},
        {"MEMO", "CLOB", "1048576", "0", "Y", "N", " ", "NULL"},
        {"B", "CHARACTER", "1", "0", "Y", "N", " ", "'1'"},
        {"I1", "CHARACTER", "1", "0", "Y", "N", " ", "NULL"},
        {"DEC", "DECIMAL", "28", "6", "Y", "N", " ", "1.5"},
        {"DF", "DECFLOAT", "16", "0", "Y", "N", " ", "NULL"},
        {"BIN", "VARCHAR", "100", "0", "Y", "N", " ", "NULL"},
        {"OLE", "BLOB", "1048576", "0", "Y", "N", " ", "NULL"},
    };
    EXPECT_EQ(db.rows(u"SELECT COLNAME, TYPENAME, LENGTH, SCALE, NULLS, IDENTITY, GENERATED, "
                      u"\"DEFAULT\" FROM SYSCAT.COLUMNS WHERE TABSCHEMA = 'MRV' AND TABNAME = "
                      u"'ALL' ORDER BY COLNO"),
              expected);
    EXPECT_EQ(db.database->tables(), std::vector<std::u16string>{u"ALL"});
}

TEST(db2_create_table, defaults_land_in_rows_that_do_not_give_a_value) {
    db2_test_database db;
    db.database->create_table(u"ALL", every_type(), udb_indexes());
    db.run(u"INSERT INTO \"ALL\" (\"CY\") VALUES (1)");
    EXPECT_EQ(db.rows(u"SELECT \"I2\", \"UI4\", \"R4\", \"R8\", \"D\", \"TM\", \"TS\", \"TXT\", "
                      u"\"MEMO\", \"B\", \"DEC\" FROM \"ALL\""),
              (table_rows{{"-5", "7", "1.5", "0", "2001-02-03", "10:20:30",
                           "2001-02-03 04:05:06.000000", "it's", "NULL", "1", "1.500000"}}));
}

TEST(db2_create_table, text_columns_meet_db2s_graphic_limit) {
    db2_test_database db;
    udb_schema fits;
    fits.add(t_ftd(16336, u"T", VT_BSTR, false, false));
    EXPECT_NO_THROW(db.database->create_table(u"FITS", fits, udb_indexes()));
    // Above 16336 characters a VARGRAPHIC fails on DB2 as here; Access text columns hold
    // at most 255 and never reach it.
    udb_schema too_long;
    too_long.add(t_ftd(16337, u"T", VT_BSTR, false, false));
    EXPECT_THROW(db.database->create_table(u"TOO_LONG", too_long, udb_indexes()), db2_exception);
    EXPECT_FALSE(db.database->is_table_exist(u"TOO_LONG"));
}

udb_schema indexed_schema() {
    udb_schema s;
    s.add(t_ftd(4, u"ID", VT_I4, true, true));
    s.add(t_ftd(4, u"Code", VT_I4, false, false));
    s.add(t_ftd(50, u"Name", VT_BSTR, false, false));
    s.add(t_ftd(0, u"Memo", VT_BSTR, false, false));
    return s;
}

udb_indexes access_indexes() {
    udb_indexes ix;
    ix.add(udb_index(u"PrimaryKey", true, true, {u"ID"}));
    ix.add(udb_index(u"ID", true, false, {u"ID"}));
    ix.add(udb_index(u"IX", false, false, {u"Name"}));
    ix.add(udb_index(u"CodeName", true, false, {u"Code", u"Name"}));
    ix.add(udb_index(u"Code", false, false, {u"Code"}));
    ix.add(udb_index(u"MemoIdx", false, false, {u"Memo"}));
    return ix;
}

TEST(db2_create_table, creates_the_indexes_db2_can_have_with_names_unique_in_the_schema) {
    db2_test_database db;
    const trace_capture trace(2);
    db.take_log();
    db.database->create_table(u"T1", indexed_schema(), access_indexes());
    db.database->create_table(u"T2", indexed_schema(), access_indexes());
    const std::vector<std::string> log = db.take_log();
    const std::vector<std::string> expected_order = {
        "SELECT INDNAME FROM SYSCAT.INDEXES",
        "ALTER TABLE \"T1\" ADD CONSTRAINT \"PrimaryKey\" PRIMARY KEY (\"ID\")",
        "CREATE INDEX \"IX00000\" ON \"T1\" (\"Name\")",
        "CREATE UNIQUE INDEX \"CodeName00000\" ON \"T1\" (\"Code\", \"Name\") EXCLUDE NULL "
        "KEYS",
        "SELECT INDNAME FROM SYSCAT.INDEXES",
        "ALTER TABLE \"T2\" ADD CONSTRAINT \"PrimaryKey00000\" PRIMARY KEY (\"ID\")",
        "CREATE INDEX \"IX0000100000\" ON \"T2\" (\"Name\")",
        "CREATE UNIQUE INDEX \"CodeName0000100000\" ON \"T2\" (\"Code\", \"Name\") EXCLUDE "
        "NULL KEYS",
    };
    std::vector<std::string> index_statements;
    for (const std::string& statement : log) {
        if (statement.find("INDEX") != std::string::npos ||
            statement.find("PRIMARY KEY") != std::string::npos) {
            index_statements.push_back(statement);
        }
    }
    EXPECT_EQ(index_statements, expected_order);
    EXPECT_TRUE(trace.has_line("Field 'Memo' cannot be part of index"));
    EXPECT_TRUE(trace.contains("Run SQL query: CREATE INDEX \"IX00000\" ON \"T1\" (\"Name\")\n"));

    EXPECT_EQ(db.rows(u"SELECT TABNAME, UNIQUERULE, COLNAMES, NULLKEYS FROM SYSCAT.INDEXES "
                      u"WHERE TABSCHEMA = 'MRV' ORDER BY TABNAME, UNIQUERULE, COLNAMES"),
              (table_rows{{"T1", "D", "+Name", "Y"},
                          {"T1", "P", "+ID", "Y"},
                          {"T1", "U", "+Code+Name", "N"},
                          {"T2", "D", "+Name", "Y"},
                          {"T2", "P", "+ID", "Y"},
                          {"T2", "U", "+Code+Name", "N"}}));
}

TEST(db2_create_table, a_nullable_primary_key_column_becomes_not_null) {
    db2_test_database db;
    udb_schema s;
    s.add(t_ftd(10, u"K1", VT_BSTR, false, false));
    s.add(t_ftd(4, u"K2", VT_I4, false, false));
    udb_indexes ix;
    ix.add(udb_index(u"PK", true, true, {u"K1", u"K2"}));
    db.database->create_table(u"T", s, ix);
    EXPECT_EQ(db.rows(u"SELECT COLNAME, NULLS FROM SYSCAT.COLUMNS WHERE TABNAME = 'T' ORDER BY "
                      u"COLNO"),
              (table_rows{{"K1", "N"}, {"K2", "N"}}));
    EXPECT_EQ(db.value(u"SELECT COLNAMES FROM SYSCAT.INDEXES WHERE TABNAME = 'T'"), "+K1+K2");
}

TEST(db2_create_table, upper_cases_names_and_drops_tables_by_them) {
    db2_test_database db;
    db.database->set_uppercase(true);
    udb_schema s;
    s.add(t_ftd(4, u"Id", VT_I4, false, false));
    s.add(t_ftd(10, u"Unit Price", VT_BSTR, false, false));
    db.database->create_table(u"Orders", s, udb_indexes());
    EXPECT_EQ(db.database->tables(), std::vector<std::u16string>{u"ORDERS"});
    EXPECT_EQ(db.rows(u"SELECT COLNAME FROM SYSCAT.COLUMNS WHERE TABNAME = 'ORDERS' ORDER BY "
                      u"COLNO"),
              (table_rows{{"ID"}, {"UNIT_PRICE"}}));
    EXPECT_EQ(db.database->names_map().get_fn_mapped_name(u"ORDERS", u"Unit Price", false),
              u"UNIT_PRICE");
    db.take_log();
    EXPECT_TRUE(db.database->delete_tab(u"Orders"));
    EXPECT_EQ(db.take_log(), std::vector<std::string>{"DROP TABLE \"ORDERS\""});
    EXPECT_TRUE(db.database->tables().empty());
}

TEST(db2_database, names_in_sql_cannot_leave_their_quotes) {
    db2_test_database db;
    udb_schema s;
    s.add(t_ftd(4, u"A\"B", VT_I4, false, false));
    db.database->create_table(u"T\"; DROP TABLE \"X", s, udb_indexes());
    EXPECT_TRUE(db.database->is_table_exist(u"T\"; DROP TABLE \"X"));
    EXPECT_EQ(db.value(u"SELECT COLNAME FROM SYSCAT.COLUMNS WHERE TABSCHEMA = 'MRV'"), "A_B");
    EXPECT_TRUE(db.database->delete_tab(u"T\"; DROP TABLE \"X"));
}

TEST(db2_database, keeps_a_table_it_cannot_drop_and_tests_queries) {
    db2_test_database db;
    udb_schema s;
    s.add(t_ftd(4, u"A", VT_I4, false, false));
    db.database->create_table(u"T", s, udb_indexes());
    db.run(u"DROP TABLE \"MRV\".\"T\"");
    EXPECT_FALSE(db.database->delete_tab(u"T"));
    EXPECT_TRUE(db.database->is_table_exist(u"T"));

    EXPECT_TRUE(db.database->test_query(u"SELECT count(*) FROM SYSCAT.TABLES"));
    EXPECT_FALSE(db.database->test_query(u"SELECT * FROM \"NOWHERE\""));
}

TEST(db2_database, finds_the_tables_a_conversion_made_by_their_remarks) {
    db2_test_database db;
    udb_schema s;
    s.add(t_ftd(4, u"A", VT_I4, false, false));
    db.database->create_table_from(u"Order_Details", s, udb_indexes(),
                                   {u"Order Details", false, false, {}});
    db.database->create_table_from(u"Big_orders", s, udb_indexes(),
                                   {u"Big orders", true, true, {}});
    db.database->create_table(u"Own", s, udb_indexes());
    db.run(u"COMMENT ON TABLE \"MRV\".\"Own\" IS 'Copy of customers, kept by hand'");
    // Too long for a remark (over 254 bytes): the table is made, without a mark.
    db.database->create_table_from(u"Long", s, udb_indexes(),
                                   {std::u16string(120, u'\u00e9'), false, true, {}});
    // An unfinished copy names the connection copying it.
    const std::string copier = db.value(u"VALUES MON_GET_APPLICATION_ID()");
    EXPECT_EQ(db.rows(u"SELECT TABNAME, REMARKS FROM SYSCAT.TABLES WHERE TABSCHEMA = 'MRV' "
                      u"ORDER BY TABNAME"),
              (table_rows{{"Big_orders", "Copy of Access query: Big orders"},
                          {"Long", "NULL"},
                          {"Order_Details", "Unfinished copy (application " + copier +
                                                ") of Access table: Order Details"},
                          {"Own", "Copy of customers, kept by hand"}}));

    // What a later run's database reads back; names compare without case, as in Access.
    const std::unique_ptr<db2_database> again = db.engine.open_db(u"MRV", u"", u"");
    EXPECT_EQ(again->table_made_from(u"order details"), u"Order_Details");
    EXPECT_EQ(again->table_made_from(u"Big Orders"), u"Big_orders");
    EXPECT_EQ(again->table_made_from(u"Own"), std::nullopt);
    const std::optional<udb_table_origin> unfinished = again->table_origin(u"Order_Details");
    ASSERT_TRUE(unfinished);
    EXPECT_FALSE(unfinished->finished);
    EXPECT_FALSE(unfinished->query);
    EXPECT_EQ(again->table_origin(u"Own"), std::nullopt);
    // To the connection copying it the table is its own work; to another, while the first is
    // still connected, another run's; once the first has gone, a copy left unfinished.
    EXPECT_EQ(again->busy_copier(u"Order_Details"), std::nullopt);
    EXPECT_EQ(again->busy_copier(u"Big_orders"), std::nullopt);
    {
        odbc_session other(db.fixture.dsn(), db.fixture.user(), db.fixture.password());
        const db_result id = other.query("VALUES MON_GET_APPLICATION_ID()");
        ASSERT_EQ(id.rows.size(), 1u);
        const std::string other_copier = id.rows[0][0].text_value;
        db.run(u"COMMENT ON TABLE \"MRV\".\"Own\" IS 'Unfinished copy (application " +
               tk_utf8_to_utf16(other_copier) + u") of Access table: Own'");
        EXPECT_EQ(again->busy_copier(u"Own"), tk_utf8_to_utf16(other_copier));
    }
    EXPECT_EQ(again->busy_copier(u"Own"), std::nullopt);
    EXPECT_TRUE(again->table_origin(u"Own").has_value());
    EXPECT_FALSE(again->table_origin(u"Own")->finished);
    again->set_table_origin(u"Order_Details", {u"Order Details", false, true, {}});
    EXPECT_EQ(db.value(u"SELECT REMARKS FROM SYSCAT.TABLES WHERE TABNAME = 'Order_Details'"),
              "Copy of Access table: Order Details");
    EXPECT_TRUE(again->delete_tab(u"Order_Details"));
    EXPECT_EQ(again->table_made_from(u"Order Details"), std::nullopt);
}

TEST(db2_database, lists_only_the_tables_of_its_own_schema) {
    db2_test_database db;
    db.engine.create_schema(u"M_V");
    db.run(u"CREATE TABLE \"M_V\".\"OTHER\" (\"A\" INTEGER)");
    db.run(u"CREATE TABLE \"MRV\".\"MINE\" (\"A\" INTEGER)");
    // The schema argument of the catalog call is a pattern in which "_" matches "R".
    const auto reopened = db.engine.open_db(u"MRV", u"", u"");
    EXPECT_EQ(reopened->tables(), std::vector<std::u16string>{u"MINE"});
}

}  // namespace
