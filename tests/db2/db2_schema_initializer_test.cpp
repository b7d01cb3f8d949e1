#include <gtest/gtest.h>

#include "db2/ddl/db2_indexes_initializer.h"
#include "db2/ddl/db2_schema_initializer.h"
#include "db2/names/db2_in_validator.h"
#include "support_trace_capture.h"
#include "tk/text/tk_utf.h"

namespace {

// An Access-like table: an AutoNumber key, a required currency with a blank in its name, a
// text with a default, a required memo, a column whose name the first one's safe name
// would take, and a nullable column of the primary key.
struct model_table {
    model_table() {
        source.add(t_ftd(4, u"ID", VT_I4, true, true, ole_variant(7)));
        source.add(t_ftd(8, u"Unit Price", VT_CY, true, false));
        source.add(t_ftd(50, u"Name", VT_BSTR, false, false, ole_variant(u"it's")));
        source.add(t_ftd(0, u"Memo", VT_BSTR, true, false, ole_variant(u"x")));
        source.add(t_ftd(8, u"Unit_Price", VT_R8, false, false));
        source.add(t_ftd(4, u"Code", VT_I4, false, false));
        indexes.add(udb_index(u"PrimaryKey", true, true, {u"ID", u"Code"}));
    }
    udb_schema source;
    udb_indexes indexes;
};

TEST(db2_schema_initializer, chooses_names_nullability_and_defaults) {
    const trace_capture trace(2);
    const model_table model;
    const db2_schema_initializer init(u"My \"T\"", model.source, model.indexes, false);
    EXPECT_EQ(tk_utf16_to_utf8(init.create_table_sql()),
              "CREATE TABLE \"My \"\"T\"\"\" ("
              "\"ID\" INTEGER NOT NULL GENERATED ALWAYS AS IDENTITY , "
              "\"Unit_Price00000\" DECIMAL(19, 4) NOT NULL, "
              "\"Name\" VARGRAPHIC(50)  DEFAULT 'it''s', "
              "\"Memo\" CLOB, "
              "\"Unit_Price\" DOUBLE, "
              "\"Code\" INTEGER NOT NULL)");
    EXPECT_EQ(init.generated_names(), std::vector<std::u16string>{u"Unit_Price00000"});
    EXPECT_EQ(init.names_map().get_mapped_name(u"Unit Price", true), u"Unit_Price00000");
    EXPECT_EQ(init.names_map().size(), 1u);
    EXPECT_TRUE(trace.has_line("Field is a part of Primary Key"));
    EXPECT_TRUE(trace.has_line("Store generated column name 'Unit_Price00000'"));
    // The identity column's default is dropped with the rest of its source.
    EXPECT_TRUE(init.schema()[0].def_value.is_null_or_empty());
}

TEST(db2_schema_initializer, upper_cases_table_and_column_names) {
    const model_table model;
    const db2_schema_initializer init(u"Orders", model.source, model.indexes, true);
    EXPECT_EQ(init.table(), u"ORDERS");
    EXPECT_EQ(init.schema()[1].name, u"UNIT_PRICE00000");
    EXPECT_EQ(init.schema()[2].name, u"NAME");
    // Only the changed name is mapped, under the upper-cased source name.
    EXPECT_EQ(init.names_map().size(), 1u);
    EXPECT_EQ(init.names_map().get_mapped_name(u"UNIT PRICE", true), u"UNIT_PRICE00000");
}

TEST(db2_schema_initializer, an_identity_on_a_large_object_gets_neither_clause) {
    udb_schema source;
    source.add(t_ftd(0, u"Blob", VT_BLOB, true, true));
    source.add(t_ftd(100, u"Bits", VT_BLOB, true, false, ole_variant(u"0x00")));
    const db2_schema_initializer init(u"T", source, udb_indexes(), false);
    EXPECT_EQ(tk_utf16_to_utf8(init.create_table_sql()),
              "CREATE TABLE \"T\" (\"Blob\" BLOB, \"Bits\" VARCHAR(100) FOR BIT DATA NOT NULL)");
}

struct indexed_table : model_table {
    indexed_table() {
        indexes.add(udb_index(u"Both", false, false, {u"Name", u"Code"}));
        indexes.add(udb_index(u"IX", false, false, {u"Name"}));
        indexes.add(udb_index(u"ByKey", true, false, {u"ID", u"Code"}));
        indexes.add(udb_index(u"MemoIdx", false, false, {u"Memo"}));
        indexes.add(udb_index(u"Price Idx", true, false, {u"Unit Price"}));
    }
};

TEST(db2_indexes_initializer, keeps_the_indexes_db2_can_have_and_names_them_uniquely) {
    db2_in_validator index_names;
    const trace_capture trace(2);
    const indexed_table model;
    const db2_schema_initializer columns(u"T", model.source, model.indexes, false);
    const db2_indexes_initializer chosen(u"T", columns.schema(), model.indexes, columns.names_map(),
                                         false, index_names);
    const std::vector<std::u16string> statements = chosen.index_statements();
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(tk_utf16_to_utf8(statements[0]),
              "ALTER TABLE \"T\" ADD CONSTRAINT \"PrimaryKey\" PRIMARY KEY (\"ID\", \"Code\")");
    EXPECT_EQ(tk_utf16_to_utf8(statements[1]),
              "CREATE INDEX \"Both00000\" ON \"T\" (\"Name\", \"Code\")");
    EXPECT_EQ(tk_utf16_to_utf8(statements[2]),
              "CREATE UNIQUE INDEX \"Price_Idx00000\" ON \"T\" (\"Unit_Price00000\")");
    EXPECT_TRUE(trace.has_line("Field 'Memo' cannot be part of index"));
    EXPECT_TRUE(trace.has_line("Store generated index name 'Price_Idx'"));
}

TEST(db2_indexes_initializer, the_same_index_name_in_two_tables_gets_two_db2_names) {
    db2_in_validator index_names;
    udb_schema source;
    source.add(t_ftd(10, u"A", VT_BSTR, false, false));
    udb_indexes indexes;
    indexes.add(udb_index(u"IX", false, false, {u"A"}));

    const db2_schema_initializer first_columns(u"T1", source, indexes, false);
    const db2_indexes_initializer first(u"T1", first_columns.schema(), indexes,
                                        first_columns.names_map(), false, index_names);
    EXPECT_EQ(tk_utf16_to_utf8(first.index_statements().at(0)),
              "CREATE INDEX \"IX00000\" ON \"T1\" (\"A\")");
    // What the index catalog shows before the second table's indexes are chosen.
    index_names.add_used_name(u"IX00000");

    const db2_schema_initializer second_columns(u"T2", source, indexes, false);
    const db2_indexes_initializer second(u"T2", second_columns.schema(), indexes,
                                         second_columns.names_map(), false, index_names);
    EXPECT_EQ(second.chosen()[0].name, u"IX00001");
    EXPECT_EQ(tk_utf16_to_utf8(second.index_statements().at(0)),
              "CREATE INDEX \"IX0000100000\" ON \"T2\" (\"A\")");
}

TEST(db2_indexes_initializer, upper_cases_names_and_maps_renamed_columns) {
    db2_in_validator index_names;
    const indexed_table model;
    const db2_schema_initializer columns(u"T", model.source, model.indexes, true);
    const db2_indexes_initializer chosen(u"T", columns.schema(), model.indexes, columns.names_map(),
                                         true, index_names);
    const std::vector<std::u16string> statements = chosen.index_statements();
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(tk_utf16_to_utf8(statements[0]),
              "ALTER TABLE \"T\" ADD CONSTRAINT \"PRIMARYKEY\" PRIMARY KEY (\"ID\", \"CODE\")");
    EXPECT_EQ(tk_utf16_to_utf8(statements[2]),
              "CREATE UNIQUE INDEX \"PRICE_IDX00000\" ON \"T\" (\"UNIT_PRICE00000\")");
}

// Access lets a unique index hold several rows whose key is NULL; DB2's unique index
// counts NULL keys as equal unless it excludes them.
struct null_keys_case {
    const char* what;
    bool unique;
    bool primary;
    udb_name_list fields;
    const char* statement;
};

TEST(db2_indexes_initializer, excludes_null_keys_from_a_unique_index_on_a_nullable_column) {
    udb_schema source;
    source.add(t_ftd(4, u"ID", VT_I4, true, false));
    source.add(t_ftd(10, u"Serial", VT_BSTR, false, false));
    source.add(t_ftd(4, u"Qty", VT_I2, true, false));
    source.add(t_ftd(4, u"Key", VT_I4, false, false));
    const null_keys_case cases[] = {
        {"unique, nullable",
         true,
         false,
         {u"Serial"},
         "CREATE UNIQUE INDEX \"X00000\" ON \"T\" (\"Serial\") EXCLUDE NULL KEYS"},
        {"unique, required",
         true,
         false,
         {u"Qty"},
         "CREATE UNIQUE INDEX \"X00000\" ON \"T\" (\"Qty\")"},
        {"unique, one column nullable",
         true,
         false,
         {u"Qty", u"Serial"},
         "CREATE UNIQUE INDEX \"X00000\" ON \"T\" (\"Qty\", \"Serial\") EXCLUDE NULL KEYS"},
        {"duplicates allowed",
         false,
         false,
         {u"Serial"},
         "CREATE INDEX \"X00000\" ON \"T\" (\"Serial\")"},
        // A primary key's columns are made NOT NULL.
        {"primary key",
         true,
         true,
         {u"Key"},
         "ALTER TABLE \"T\" ADD CONSTRAINT \"X\" PRIMARY KEY (\"Key\")"},
    };
    for (const null_keys_case& c : cases) {
        // Each case names its index afresh.
        db2_in_validator index_names;
        udb_indexes indexes;
        indexes.add(udb_index(u"X", c.unique, c.primary, c.fields));
        const db2_schema_initializer columns(u"T", source, indexes, false);
        const db2_indexes_initializer chosen(u"T", columns.schema(), indexes, columns.names_map(),
                                             false, index_names);
        const std::vector<std::u16string> statements = chosen.index_statements();
        ASSERT_EQ(statements.size(), 1u) << c.what;
        EXPECT_EQ(tk_utf16_to_utf8(statements[0]), c.statement) << c.what;
    }
}

}  // namespace
