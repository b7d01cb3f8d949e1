#include <gtest/gtest.h>

#include "db2/cli/db2_exception.h"
#include "db2/rows/db2_recordset.h"
#include "db2_test_database.h"
#include "db2_test_values.h"
#include "ole/ole_number_text.h"
#include "support_trace_capture.h"
#include "tk/text/tk_utf.h"

namespace {

TEST(db2_read, fetches_a_table_in_blocks_of_100_rows) {
    db2_test_database db;
    db.run(u"CREATE TABLE \"MRV\".\"T\" (\"ID\" INTEGER NOT NULL, \"NAME\" VARGRAPHIC(20))");
    for (int first = 1; first <= 250; first += 50) {
        std::u16string values;
        for (int id = first; id < first + 50; ++id) {
            values +=
                (values.empty() ? u"(" : u", (") + db2_test_wide(std::to_string(id)) +
                (id % 7 == 0 ? u", NULL)" : u", 'n" + db2_test_wide(std::to_string(id)) + u"')");
        }
        db.run(u"INSERT INTO \"MRV\".\"T\" VALUES " + values);
    }
    const auto reopened = db.engine.open_db(u"MRV", u"", u"");
    const std::unique_ptr<db2_recordset> table = reopened->open_table(u"T", udb_open_read);
    EXPECT_EQ(table->record_count(), 250);
    table->reset();
    std::vector<std::size_t> blocks;
    int expected_id = 1;
    while (!table->is_eof()) {
        if (blocks.empty() || (expected_id - 1) % 100 == 0) {
            blocks.push_back(table->block_rows());
        }
        const udb_record* row = table->get_item();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ((*row)[0].get_i4(), expected_id);
        if (expected_id % 7 == 0) {
            EXPECT_EQ((*row)[1].vartype(), VT_EMPTY);
        } else {
            EXPECT_EQ(tk_utf16_to_utf8((*row)[1].get_wstring()), "n" + std::to_string(expected_id));
        }
        table->next();
        ++expected_id;
    }
    EXPECT_EQ(expected_id, 251);
    EXPECT_EQ(blocks, (std::vector<std::size_t>{100, 100, 50}));
    EXPECT_EQ(table->get_item(), nullptr);
}

TEST(db2_read, reads_large_objects_in_pieces) {
    db2_test_database db;
    udb_schema s;
    s.add(t_ftd(4, u"ID", VT_I4, false, false));
    s.add(t_ftd(0, u"MEMO", VT_BSTR, false, false));
    s.add(t_ftd(10, u"AFTER", VT_BSTR, false, false));
    s.add(t_ftd(0, u"OLE", VT_BLOB, false, false));
    auto writer = db.database->create_table(u"L", s, udb_indexes());
    const std::u16string memo = std::u16string(70000, u'm') + u"€";
    ole_byte_array blob(70001);
    for (std::size_t i = 0; i < blob.size(); ++i) {
        blob[i] = static_cast<std::uint8_t>(i % 251);
    }
    udb_record row = db2_test_record(
        s, {ole_variant(1), ole_variant(memo), ole_variant(u"after"), ole_variant(blob)});
    writer->append_record(row);
    row[0].set_value(ole_variant(2));
    row[1].set_value(ole_variant::null_value());
    row[3].set_value(ole_variant(ole_byte_array{7}));
    writer->append_record(row);
    writer->flush();
    writer.reset();

    const std::unique_ptr<db2_recordset> table = db.database->open_table(u"L", udb_open_read);
    table->reset();
    ASSERT_FALSE(table->is_eof());
    const udb_record* first = table->get_item();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((*first)[1].get_wstring(), memo);
    EXPECT_EQ(tk_utf16_to_utf8((*first)[2].get_wstring()), "after");
    EXPECT_EQ((*first)[3].get_array(), blob);
    table->next();
    const udb_record* second = table->get_item();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ((*second)[0].get_i4(), 2);
    EXPECT_EQ((*second)[1].vartype(), VT_EMPTY);
    EXPECT_EQ((*second)[3].get_array(), ole_byte_array{7});
    table->next();
    EXPECT_TRUE(table->is_eof());
}

TEST(db2_read, describes_an_existing_table_for_appending_to_it) {
    db2_test_database db;
    db.run(
        u"CREATE TABLE \"MRV\".\"OLD\" (\"ID\" INTEGER NOT NULL GENERATED ALWAYS AS IDENTITY, "
        u"\"NAME\" VARGRAPHIC(30) NOT NULL DEFAULT 'x', \"PRICE\" DECIMAL(10,2), \"AT\" "
        u"TIMESTAMP, \"DAY\" DATE, \"CLOCK\" TIME, \"NOTE\" CLOB, \"PIC\" BLOB, \"DOC\" XML, "
        u"\"SMALL\" SMALLINT, \"BIG\" BIGINT, \"RATE\" DOUBLE, \"BITS\" VARCHAR(10) FOR BIT DATA, "
        u"\"FLAG\" CHAR(1))");
    db.run(u"INSERT INTO \"MRV\".\"OLD\" (\"NAME\", \"PRICE\") VALUES ('a', 1.5), ('b', 2.25)");
    const trace_capture trace(2);
    const auto reopened = db.engine.open_db(u"MRV", u"", u"");
    db.take_log();
    std::unique_ptr<udb_recordset> table = reopened->get_table(u"OLD", udb_open_append);
    EXPECT_TRUE(trace.has_line("Got 14 columns"));
    EXPECT_TRUE(trace.has_line("Got 2 records"));
    EXPECT_EQ(table->record_count(), 2);
    EXPECT_TRUE(
        db2_test_logged(db.take_log(),
                        "SELECT \"ID\", \"NAME\", \"PRICE\", \"AT\", \"DAY\", \"CLOCK\", \"NOTE\", "
                        "\"PIC\", XML2CLOB(\"DOC\"), \"SMALL\", \"BIG\", \"RATE\", \"BITS\", "
                        "\"FLAG\" FROM \"MRV\".\"OLD\""));

    struct expected_field {
        const char* name;
        VARTYPE vartype;
        bool not_null;
        bool identity;
        const char* def_value;
        std::int32_t type_detail;
    };
    const expected_field expected[] = {
        {"ID", VT_I4, true, true, "", 10 << 8},
        {"NAME", VT_BSTR, true, false, "'x'", -1},
        {"PRICE", VT_DECIMAL, false, false, "", (10 << 8) | 2},
        {"AT", VT_DATE, false, false, "", 1},
        {"DAY", VT_DATE, false, false, "", 2},
        {"CLOCK", VT_DATE, false, false, "", 3},
        {"NOTE", VT_BSTR, false, false, "", -1},
        {"PIC", VT_BLOB, false, false, "", -1},
        {"DOC", VT_BSTR, false, false, "", -1},
        {"SMALL", VT_I2, false, false, "", -1},
        {"BIG", VT_I8, false, false, "", -1},
        {"RATE", VT_R8, false, false, "", -1},
        {"BITS", VT_UI1_ARRAY, false, false, "", -1},
        {"FLAG", VT_BSTR, false, false, "", -1},
    };
    const udb_schema& schema = table->schema();
    ASSERT_EQ(schema.size(), std::size(expected));
    for (std::size_t i = 0; i < schema.size(); ++i) {
        const expected_field& e = expected[i];
        EXPECT_EQ(tk_utf16_to_utf8(schema[i].name), e.name);
        EXPECT_EQ(schema[i].vartype, e.vartype) << e.name;
        EXPECT_EQ(schema[i].b_not_null, e.not_null) << e.name;
        EXPECT_EQ(schema[i].b_identity, e.identity) << e.name;
        EXPECT_EQ(schema[i].def_value.to_string(), e.def_value) << e.name;
        if (e.type_detail >= 0) {
            EXPECT_EQ(schema[i].type_detail, e.type_detail) << e.name;
        }
    }
    EXPECT_EQ(schema[12].size, 10u);

    // Appending to it: the identity is switched off for the source's keys and restarted.
    udb_record row = db2_test_record(schema);
    row[0].set_value(ole_variant(50));
    row[1].set_value(ole_variant(u"merged"));
    DECIMAL price{};
    ASSERT_TRUE(ole_decimal_from_string(u"12.34", price));
    row[2].set_value(ole_variant(price));
    row[8].set_value(ole_variant(u"<a>b</a>"));
    row[12].set_value(ole_variant(ole_byte_array{1, 2, 3}));
    table->append_record(row);
    table->flush();
    table.reset();
    db.run(u"INSERT INTO \"MRV\".\"OLD\" (\"NAME\") VALUES ('next')");
    EXPECT_EQ(db.rows(u"SELECT \"ID\", \"NAME\", \"PRICE\", XML2CLOB(\"DOC\") FROM \"MRV\".\"OLD\" "
                      u"WHERE \"ID\" >= 50 ORDER BY 1"),
              (std::vector<std::vector<std::string>>{{"50", "merged", "12.34", "<a>b</a>"},
                                                     {"51", "next", "NULL", "NULL"}}));
}

// The model counts text in characters, as Access does: a graphic column's buffer length
// (two bytes a character) is not its size.
TEST(db2_read, sizes_text_columns_of_an_existing_table_in_characters) {
    db2_test_database db;
    db.run(
        u"CREATE TABLE \"MRV\".\"OLD\" (\"G\" VARGRAPHIC(10), \"F\" GRAPHIC(4), \"C\" "
        u"CHAR(3), \"V\" VARCHAR(12), \"D\" DBCLOB(100), \"B\" VARCHAR(6) FOR BIT DATA)");
    const auto reopened = db.engine.open_db(u"MRV", u"", u"");
    const std::unique_ptr<udb_recordset> table = reopened->get_table(u"OLD", udb_open_append);
    std::vector<std::uint32_t> sizes;
    for (const t_ftd* field : table->schema()) {
        sizes.push_back(field->size);
    }
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{10, 4, 3, 12, 100, 6}));
}

TEST(db2_read, a_longer_source_text_does_not_conform_to_a_graphic_column) {
    db2_test_database db;
    db.run(u"CREATE TABLE \"MRV\".\"GAPS\" (\"ID\" INTEGER, \"Label\" VARGRAPHIC(10))");
    const auto reopened = db.engine.open_db(u"MRV", u"", u"");
    std::unique_ptr<udb_recordset> table = reopened->get_table(u"GAPS", udb_open_append);
    const auto source = [](std::uint32_t label_size) {
        udb_schema s;
        s.add(t_ftd(4, u"ID", VT_I4, false, false));
        s.add(t_ftd(label_size, u"Label", VT_BSTR, false, false));
        return s;
    };
    EXPECT_FALSE(source(20).conform_to(table->schema()));
    EXPECT_FALSE(source(11).conform_to(table->schema()));
    EXPECT_TRUE(source(10).conform_to(table->schema()));

    // The column buffers still hold ten characters, not more.
    udb_record row = db2_test_record(source(10), {ole_variant(1), ole_variant(u"ten chars!")});
    table->append_record(row);
    row[0].set_value(ole_variant(2));
    row[1].set_value(ole_variant(u"eleven char"));
    EXPECT_THROW(table->append_record(row), db2_exception);
    table->flush();
    table.reset();
    EXPECT_EQ(db.rows(u"SELECT \"ID\", \"Label\" FROM \"MRV\".\"GAPS\""),
              (std::vector<std::vector<std::string>>{{"1", "ten chars!"}}));
}

TEST(db2_read, a_table_gone_from_the_server_fails_to_open) {
    db2_test_database db;
    udb_schema s;
    s.add(t_ftd(4, u"A", VT_I4, false, false));
    db.database->create_table(u"GONE", s, udb_indexes());
    db.run(u"DROP TABLE \"MRV\".\"GONE\"");
    const trace_capture trace(2);
    EXPECT_THROW(db.database->get_table(u"GONE", udb_open_append), db2_exception);
    EXPECT_TRUE(trace.has_line("Empty table"));
}

TEST(db2_read, describes_and_reads_the_columns_of_a_query) {
    db2_test_database db;
    const std::unique_ptr<udb_recordset> query = db.database->get_query(
        u"Q", u"SELECT 7 AS \"SEVEN\", 'text' AS \"WORD\" FROM SYSIBM.SYSDUMMY1", udb_open_read);
    EXPECT_TRUE(query->is_query());
    ASSERT_EQ(query->schema().size(), 2u);
    EXPECT_EQ(tk_utf16_to_utf8(query->schema()[0].name), "SEVEN");
    EXPECT_EQ(query->schema()[0].vartype, VT_I4);
    EXPECT_EQ(tk_utf16_to_utf8(query->schema()[1].name), "WORD");
    EXPECT_EQ(query->schema()[1].vartype, VT_BSTR);
    query->reset();
    ASSERT_FALSE(query->is_eof());
    const udb_record* row = query->get_item();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ((*row)[0].get_i4(), 7);
    EXPECT_EQ(tk_utf16_to_utf8((*row)[1].get_wstring()), "text");
    query->next();
    EXPECT_TRUE(query->is_eof());
}

}  // namespace
