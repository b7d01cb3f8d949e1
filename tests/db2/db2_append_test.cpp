#include <gtest/gtest.h>

#include "db2/cli/db2_exception.h"
#include "db2/rows/db2_recordset.h"
#include "db2_test_database.h"
#include "db2_test_values.h"
#include "ole/ole_number_text.h"
#include "support_trace_capture.h"
#include "tk/text/tk_utf.h"
#include "udb/udb_row_error_sink.h"
#include "udb/udb_statement_exception.h"

namespace {

using table_rows = std::vector<std::vector<std::string>>;

struct refusal {
    std::string table;
    std::int32_t record;
    std::string message;
};

// What the conversion's error policy would be handed.
class recording_sink : public udb_row_error_sink {
  public:
    void on_refused_row(const std::u16string& table, std::int32_t record_number,
                        const udb_row_exception& error) override {
        refusals.push_back(refusal{tk_utf16_to_utf8(table), record_number, error.message()});
    }
    std::vector<std::int32_t> records() const {
        std::vector<std::int32_t> numbers;
        for (const refusal& r : refusals) {
            numbers.push_back(r.record);
        }
        return numbers;
    }
    std::vector<refusal> refusals;
};

// Ends the conversion at the first refusal, as a user's Abort does.
class aborting_sink : public udb_row_error_sink {
  public:
    void on_refused_row(const std::u16string&, std::int32_t, const udb_row_exception&) override {
        throw tk_final_exception();
    }
};

// A table with an AutoNumber key and a text: the shape of most Access tables.
udb_schema keyed_schema() {
    udb_schema s;
    s.add(t_ftd(4, u"ID", VT_I4, true, true));
    s.add(t_ftd(20, u"NAME", VT_BSTR, false, false));
    return s;
}

udb_indexes primary_key() {
    udb_indexes ix;
    ix.add(udb_index(u"PrimaryKey", true, true, {u"ID"}));
    return ix;
}

class row_maker {
  public:
    const udb_record& make(const ole_variant& id, const ole_variant& name) {
        record[0].set_value(id);
        record[1].set_value(name);
        return record;
    }
    const udb_record& make(int id) {
        return make(ole_variant(id), ole_variant(u"row " + std::u16string(1, u'0' + id % 10)));
    }
    udb_record record = db2_test_record(keyed_schema());
};

db2_recordset& as_db2(std::unique_ptr<udb_recordset>& recordset) {
    return dynamic_cast<db2_recordset&>(*recordset);
}

struct batch_case {
    int rows;
    std::size_t executions_before_flush;
    std::size_t executions_after_flush;
    std::size_t last_rows;
};

TEST(db2_append, sends_rows_in_arrays_of_100_and_the_rest_when_flushed) {
    const batch_case cases[] = {{0, 0, 0, 0}, {100, 0, 1, 100}, {101, 1, 2, 1}, {250, 2, 3, 50}};
    for (const batch_case& c : cases) {
        db2_test_database db;
        auto recordset = db.database->create_table(u"T", keyed_schema(), primary_key());
        db.take_log();
        row_maker rows;
        for (int i = 1; i <= c.rows; ++i) {
            recordset->append_record(rows.make(i));
        }
        EXPECT_EQ(as_db2(recordset).cache().executions(), c.executions_before_flush) << c.rows;
        recordset->flush();
        EXPECT_EQ(as_db2(recordset).cache().executions(), c.executions_after_flush) << c.rows;
        EXPECT_EQ(as_db2(recordset).cache().last_execution_rows(), c.last_rows) << c.rows;
        recordset.reset();
        EXPECT_EQ(db.value(u"SELECT count(*) FROM \"T\""), std::to_string(c.rows));
        const std::vector<std::string> log = db.take_log();
        // Nothing appended: nothing prepared, the identity untouched.
        EXPECT_EQ(db2_test_logged(log, "INSERT INTO \"T\"(\"ID\", \"NAME\") VALUES (?, ?)"),
                  c.rows > 0)
            << c.rows;
        EXPECT_EQ(db2_test_logged(log, "ALTER TABLE \"T\" ALTER COLUMN \"ID\" DROP IDENTITY"),
                  c.rows > 0)
            << c.rows;
    }
}

TEST(db2_append, keeps_the_source_keys_and_restarts_the_identity_above_the_largest) {
    db2_test_database db;
    auto recordset = db.database->create_table(u"GAPS", keyed_schema(), primary_key());
    db.take_log();
    row_maker rows;
    for (const int id : {1, 2, 7, 1000}) {
        recordset->append_record(rows.make(id));
    }
    recordset->flush();
    recordset.reset();
    const std::vector<std::string> log = db.take_log();
    EXPECT_TRUE(db2_test_logged(log, "SELECT MAX(\"ID\") + 1 FROM \"GAPS\""));
    EXPECT_TRUE(db2_test_logged(
        log,
        "ALTER TABLE \"GAPS\" ALTER COLUMN \"ID\" SET GENERATED ALWAYS AS IDENTITY (START "
        "WITH 1001)"));
    db.run(u"INSERT INTO \"GAPS\" (\"NAME\") VALUES ('new')");
    EXPECT_EQ(db.rows(u"SELECT \"ID\" FROM \"GAPS\" ORDER BY \"ID\""),
              (table_rows{{"1"}, {"2"}, {"7"}, {"1000"}, {"1001"}}));
    EXPECT_EQ(db.rows(u"SELECT IDENTITY, GENERATED FROM SYSCAT.COLUMNS WHERE TABNAME = 'GAPS' "
                      u"AND COLNAME = 'ID'"),
              (table_rows{{"Y", "A"}}));
}

TEST(db2_append, an_identity_with_no_row_kept_restarts_with_1) {
    db2_test_database db;
    auto recordset = db.database->create_table(u"T", keyed_schema(), primary_key());
    recording_sink sink;
    as_db2(recordset).set_row_error_sink(&sink);
    row_maker rows;
    recordset->append_record(rows.make(ole_variant::null_value(), ole_variant(u"no key")));
    db.take_log();
    recordset->flush();
    EXPECT_EQ(sink.records(), std::vector<std::int32_t>{1});
    EXPECT_TRUE(db2_test_logged(db.take_log(),
                                "ALTER TABLE \"T\" ALTER COLUMN \"ID\" SET GENERATED ALWAYS "
                                "AS IDENTITY (START WITH 1)"));
}

struct refusal_case {
    const char* label;
    bool ask_non_atomic;
};

TEST(db2_append, a_refused_row_is_reported_with_its_record_and_the_others_are_kept) {
    for (const refusal_case c : {refusal_case{"row by row", true},
                                 refusal_case{"as one unit, then again row by row", false}}) {
        db2_test_database db;
        db.database->create_table(u"T", keyed_schema(), primary_key());
        recording_sink sink;
        db.database->set_row_error_sink(&sink);
        auto recordset = db.database->get_table(u"T", udb_open_append);
        as_db2(recordset).cache().set_ask_non_atomic(c.ask_non_atomic);
        row_maker rows;
        for (int i = 1; i <= 250; ++i) {
            if (i == 37) {
                // The key of the record before: a duplicate.
                recordset->append_record(rows.make(36));
            } else if (i == 180) {
                recordset->append_record(
                    rows.make(ole_variant::null_value(), ole_variant(u"no key")));
            } else {
                recordset->append_record(rows.make(i));
            }
        }
        recordset->flush();
        EXPECT_EQ(as_db2(recordset).cache().atomic_arrays(), !c.ask_non_atomic) << c.label;
        ASSERT_EQ(sink.records(), (std::vector<std::int32_t>{37, 180})) << c.label;
        EXPECT_EQ(sink.refusals[0].table, "T");
        EXPECT_NE(sink.refusals[0].message.find("duplicate values"), std::string::npos)
            << sink.refusals[0].message;
        EXPECT_NE(sink.refusals[1].message.find("NULL value to a NOT NULL column"),
                  std::string::npos)
            << sink.refusals[1].message;
        recordset.reset();
        EXPECT_EQ(db.value(u"SELECT count(*) FROM \"T\""), "248") << c.label;
        EXPECT_EQ(db.value(u"SELECT count(*) FROM \"T\" WHERE \"ID\" IN (36, 37, 180)"), "1");
    }
}

// Access keeps any number of rows whose unique key is NULL. A key NULL in some columns
// only is still checked by DB2 (NULLs equal), where Access would let it repeat: such a row
// is refused and reported, never lost unseen.
TEST(db2_append, a_unique_index_takes_every_null_key_and_still_refuses_a_duplicate) {
    db2_test_database db;
    udb_schema s;
    s.add(t_ftd(4, u"ID", VT_I4, true, false));
    s.add(t_ftd(10, u"Serial", VT_BSTR, false, false));
    s.add(t_ftd(4, u"Lot", VT_I4, false, false));
    udb_indexes ix = primary_key();
    ix.add(udb_index(u"UX_Serial", true, false, {u"Serial"}));
    ix.add(udb_index(u"UX_Lot_Serial", true, false, {u"Lot", u"Serial"}));
    db.take_log();
    auto recordset = db.database->create_table(u"T", s, ix);
    const std::vector<std::string> log = db.take_log();
    EXPECT_TRUE(
        db2_test_logged(log,
                        "CREATE UNIQUE INDEX \"UX_Serial00000\" ON \"T\" (\"Serial\") EXCLUDE "
                        "NULL KEYS"));
    EXPECT_TRUE(db2_test_logged(log,
                                "CREATE UNIQUE INDEX \"UX_Lot_Serial00000\" ON \"T\" (\"Lot\", "
                                "\"Serial\") EXCLUDE NULL KEYS"));
    recording_sink sink;
    as_db2(recordset).set_row_error_sink(&sink);

    udb_record row = db2_test_record(s);
    const auto append = [&](int id, const ole_variant& serial, const ole_variant& lot) {
        row[0].set_value(ole_variant(id));
        row[1].set_value(serial);
        row[2].set_value(lot);
        recordset->append_record(row);
    };
    const ole_variant null = ole_variant::null_value();
    append(1, ole_variant(u"S-1"), ole_variant(1));
    append(2, null, null);
    append(3, null, null);
    append(4, ole_variant(u"S-1"), ole_variant(2));  // Serial repeats
    append(5, null, ole_variant(7));
    append(6, null, ole_variant(7));  // (7, NULL) repeats
    recordset->flush();
    recordset.reset();

    ASSERT_EQ(sink.records(), (std::vector<std::int32_t>{4, 6}));
    for (const refusal& r : sink.refusals) {
        EXPECT_NE(r.message.find("duplicate values"), std::string::npos) << r.message;
    }
    EXPECT_EQ(db.rows(u"SELECT \"ID\" FROM \"T\" ORDER BY 1"),
              (table_rows{{"1"}, {"2"}, {"3"}, {"5"}}));
}

// A failure that is not about a row's values (here the table is gone; storage full, a lock
// not granted and a lost connection are the same) ends the table at once: no row is
// reported as refused, none is tried alone, and what landed before is counted.
TEST(db2_append, a_failure_of_the_statement_itself_ends_the_table_with_what_landed) {
    for (const refusal_case c : {refusal_case{"row by row", true},
                                 refusal_case{"as one unit, then again row by row", false}}) {
        db2_test_database db;
        auto recordset = db.database->create_table(u"T", keyed_schema(), primary_key());
        recording_sink sink;
        as_db2(recordset).set_row_error_sink(&sink);
        as_db2(recordset).cache().set_ask_non_atomic(c.ask_non_atomic);
        row_maker rows;
        for (int i = 1; i <= 150; ++i) {
            recordset->append_record(rows.make(i));
        }
        EXPECT_EQ(recordset->rows_landed(), 100u) << c.label;
        db.run(u"DROP TABLE \"T\"");
        for (int i = 151; i <= 200; ++i) {
            try {
                recordset->append_record(rows.make(i));
            } catch (const udb_statement_exception&) {
                FAIL() << c.label << ": rows waiting in the buffer are not sent yet";
            }
        }
        try {
            recordset->flush();
            ADD_FAILURE() << c.label << ": the rows of a dropped table were taken";
        } catch (const udb_statement_exception& e) {
            EXPECT_NE(e.message().find("MRV.T"), std::string::npos) << e.message();
        }
        EXPECT_TRUE(sink.refusals.empty()) << c.label << ": " << sink.refusals.front().message;
        EXPECT_EQ(recordset->rows_landed(), 100u) << c.label;
        EXPECT_EQ(as_db2(recordset).cache().rows_executed_alone(), 0u) << c.label;
    }
}

TEST(db2_append, without_a_sink_the_first_refusal_is_raised_after_the_batch) {
    db2_test_database db;
    auto recordset = db.database->create_table(u"T", keyed_schema(), primary_key());
    row_maker rows;
    for (int i = 1; i <= 10; ++i) {
        recordset->append_record(rows.make(i == 4 || i == 6 ? 3 : i));
    }
    EXPECT_THROW(recordset->flush(), db2_exception);
    recordset.reset();
    EXPECT_EQ(db.value(u"SELECT count(*) FROM \"T\""), "8");
    // The identity was restored when the recordset was released.
    db.run(u"INSERT INTO \"T\" (\"NAME\") VALUES ('new')");
    EXPECT_EQ(db.value(u"SELECT MAX(\"ID\") FROM \"T\""), "11");
}

TEST(db2_append, a_value_too_long_for_its_column_refuses_that_record_at_once) {
    db2_test_database db;
    auto recordset = db.database->create_table(u"T", keyed_schema(), primary_key());
    recording_sink sink;
    as_db2(recordset).set_row_error_sink(&sink);
    row_maker rows;
    recordset->append_record(rows.make(1));
    try {
        recordset->append_record(rows.make(ole_variant(2), ole_variant(u"twenty-one characters")));
        FAIL() << "a value longer than its column was taken";
    } catch (const db2_exception& e) {
        EXPECT_EQ(e.message(),
                  "The value for column \"NAME\" is too long: 21 characters where the column "
                  "holds at most 20.");
    }
    recordset->append_record(rows.make(3));
    recordset->flush();
    EXPECT_TRUE(sink.refusals.empty());
    recordset.reset();
    EXPECT_EQ(db.rows(u"SELECT \"ID\" FROM \"T\" ORDER BY 1"), (table_rows{{"1"}, {"3"}}));
}

TEST(db2_append, rows_left_unflushed_are_sent_when_the_recordset_is_released) {
    db2_test_database db;
    const trace_capture trace(3);
    {
        auto recordset = db.database->create_table(u"T", keyed_schema(), primary_key());
        row_maker rows;
        for (int i = 1; i <= 5; ++i) {
            recordset->append_record(rows.make(i));
        }
    }
    EXPECT_TRUE(
        trace.has_line("5 rows of table T were not flushed; they are sent as the table "
                       "is released"));
    EXPECT_EQ(db.value(u"SELECT count(*) FROM \"T\""), "5");
    db.run(u"INSERT INTO \"T\" (\"NAME\") VALUES ('new')");
    EXPECT_EQ(db.value(u"SELECT MAX(\"ID\") FROM \"T\""), "6");
}

TEST(db2_append, a_sink_that_ends_the_conversion_leaves_a_consistent_recordset) {
    db2_test_database db;
    auto recordset = db.database->create_table(u"T", keyed_schema(), primary_key());
    aborting_sink sink;
    as_db2(recordset).set_row_error_sink(&sink);
    row_maker rows;
    for (int i = 1; i <= 100; ++i) {
        recordset->append_record(rows.make(i == 50 ? 49 : i));
    }
    EXPECT_THROW(recordset->append_record(rows.make(101)), tk_final_exception);
    recordset.reset();
    EXPECT_EQ(db.value(u"SELECT count(*) FROM \"T\""), "99");
}

// A moment of the last minute of 1999.
SYSTEMTIME moment(int second, int millisecond) {
    return ole_calendar(1999, 12, 31, 23, 59, second, millisecond);
}

TEST(db2_append, writes_every_value_type_exactly) {
    db2_test_database db;
    udb_schema s;
    s.add(t_ftd(2, u"I2", VT_I2, false, false));
    s.add(t_ftd(1, u"UI1", VT_UI1, false, false));
    s.add(t_ftd(4, u"I4", VT_I4, false, false));
    s.add(t_ftd(8, u"I8", VT_I8, false, false));
    s.add(t_ftd(4, u"R4", VT_R4, false, false));
    s.add(t_ftd(8, u"R8", VT_R8, false, false));
    s.add(t_ftd(8, u"CY", VT_CY, false, false));
    s.add(t_ftd(8, u"D", VT_DATE, false, false, ole_variant(), 2));
    s.add(t_ftd(8, u"TM", VT_DATE, false, false, ole_variant(), 3));
    s.add(t_ftd(8, u"TS", VT_DATE, false, false, ole_variant(), 1));
    s.add(t_ftd(10, u"TXT", VT_BSTR, false, false));
    s.add(t_ftd(1, u"B", VT_BOOL, false, false));
    s.add(t_ftd(16, u"DEC", VT_DECIMAL, false, false, ole_variant(), (28 << 8) | 6));
    s.add(t_ftd(16, u"DF", VT_DECIMAL, false, false, ole_variant(), (38 << 8) | 2));
    s.add(t_ftd(4, u"BIN", VT_BLOB, false, false));
    auto recordset = db.database->create_table(u"V", s, udb_indexes());

    DECIMAL dec{};
    ASSERT_TRUE(ole_decimal_from_string(u"-1234567890123456789012.123456", dec));
    DECIMAL small{};
    ASSERT_TRUE(ole_decimal_from_string(u"0.000001", small));
    const ole_variant values[] = {
        ole_variant(short{-32768}),
        ole_variant(static_cast<unsigned char>(255)),
        ole_variant(-2147483647 - 1),
        ole_variant(9007199254740993LL),
        ole_variant(0.1f),
        ole_variant(0.1),
        ole_variant(CY{-9223372036854775807LL}),
        ole_variant(moment(58, 0)),
        ole_variant(moment(58, 0)),
        ole_variant(moment(58, 123)),
        ole_variant(u"O'Brien Ω"),
        ole_variant(true),
        ole_variant(dec),
        ole_variant(small),
        ole_variant(ole_byte_array{0, 255, 0, 1}),
    };
    udb_record row = db2_test_record(s);
    for (std::size_t i = 0; i < s.size(); ++i) {
        row[i].set_value(values[i]);
    }
    recordset->append_record(row);
    for (std::size_t i = 0; i < s.size(); ++i) {
        row[i].set_value(ole_variant::null_value());
    }
    recordset->append_record(row);
    recordset->flush();
    recordset.reset();
    const std::u16string columns =
        u"\"I2\", \"UI1\", \"I4\", \"I8\", \"R4\", \"R8\", \"CY\", \"D\", \"TM\", "
        u"\"TS\", \"TXT\", \"B\", \"DEC\", \"DF\"";
    EXPECT_EQ(db.rows(u"SELECT " + columns + u", HEX(\"BIN\") FROM \"V\" WHERE \"I2\" IS NOT NULL"),
              (table_rows{{"-32768", "255", "-2147483648", "9007199254740993",
                           // A single goes into DB2's FLOAT, a double: the same number.
                           "0.10000000149011612", "0.1", "-922337203685477.5807", "1999-12-31",
                           "23:59:58", "1999-12-31 23:59:58.123000", "O'Brien Ω", "1",
                           "-1234567890123456789012.123456", "0.000001", "00FF0001"}}));
    EXPECT_EQ(db.rows(u"SELECT " + columns + u", \"BIN\" FROM \"V\" WHERE \"I2\" IS NULL"),
              (table_rows{std::vector<std::string>(15, "NULL")}));
}

TEST(db2_append, sends_large_objects_piece_by_piece) {
    // In turn and through the sending thread, with arrays of one row and of many.
    for (const db2_write_settings writing :
         {db2_write_settings{100, false}, db2_write_settings{1, true},
          db2_write_settings{2000, true}}) {
        SCOPED_TRACE(std::to_string(writing.array_size) + (writing.pipelined ? " pipelined" : ""));
        db2_test_database db;
        db.database->set_write_settings(writing);
        udb_schema s;
        s.add(t_ftd(4, u"ID", VT_I4, false, false));
        s.add(t_ftd(0, u"MEMO", VT_BSTR, false, false));
        s.add(t_ftd(0, u"OLE", VT_BLOB, false, false));
        s.add(t_ftd(10, u"TXT", VT_BSTR, false, false));
        auto recordset = db.database->create_table(u"L", s, udb_indexes());
        std::u16string memo(70000, u'x');
        memo[0] = u'€';
        memo[69999] = u'\'';
        ole_byte_array blob(70000);
        for (std::size_t i = 0; i < blob.size(); ++i) {
            blob[i] = static_cast<std::uint8_t>(i * 7);
        }
        udb_record row = db2_test_record(
            s, {ole_variant(1), ole_variant(memo), ole_variant(blob), ole_variant(u"")});
        recordset->append_record(row);
        // Empty memo and empty text stay empty, not NULL.
        row[0].set_value(ole_variant(2));
        row[1].set_value(ole_variant(u""));
        row[2].set_value(ole_variant(ole_byte_array{}));
        recordset->append_record(row);
        row[0].set_value(ole_variant(3));
        row[1].set_value(ole_variant(u"short"));
        row[2].set_value(ole_variant::null_value());
        recordset->append_record(row);
        recordset->flush();
        recordset.reset();
        EXPECT_EQ(
            db.rows(u"SELECT \"ID\", LENGTH(\"MEMO\"), LENGTH(\"OLE\"), \"TXT\" FROM \"L\" "
                    u"ORDER BY 1"),
            (table_rows{{"1", "70000", "70000", ""}, {"2", "0", "0", ""}, {"3", "5", "NULL", ""}}));
        EXPECT_EQ(db.value(u"SELECT \"MEMO\" FROM \"L\" WHERE \"ID\" = 1"), tk_utf16_to_utf8(memo));
        EXPECT_EQ(db.value(u"SELECT HEX(SUBSTR(\"OLE\", 69998, 3)) FROM \"L\" WHERE \"ID\" = 1"),
                  "FB0209");
    }
}

TEST(db2_append, a_slot_that_held_null_takes_the_next_batchs_value) {
    db2_test_database db;
    udb_schema s;
    s.add(t_ftd(4, u"ID", VT_I4, false, false));
    s.add(t_ftd(8, u"TS", VT_DATE, false, false));
    auto recordset = db.database->create_table(u"D", s, udb_indexes());
    udb_record row = db2_test_record(s);
    for (int i = 1; i <= 101; ++i) {
        row[0].set_value(ole_variant(i));
        row[1].set_value(i == 1 ? ole_variant::null_value() : ole_variant(moment(i % 60, 0)));
        recordset->append_record(row);
    }
    recordset->flush();
    recordset.reset();
    EXPECT_EQ(db.rows(u"SELECT \"TS\" FROM \"D\" WHERE \"ID\" IN (1, 101) ORDER BY \"ID\""),
              (table_rows{{"NULL"}, {"1999-12-31 23:59:41.000000"}}));
}

}  // namespace

namespace {

TEST(db2_append, rows_with_large_objects_around_a_refused_row_keep_their_values) {
    for (const bool ask_non_atomic : {true, false}) {
        db2_test_database db;
        udb_schema s;
        s.add(t_ftd(4, u"ID", VT_I4, true, false));
        s.add(t_ftd(0, u"MEMO", VT_BSTR, false, false));
        s.add(t_ftd(0, u"OLE", VT_BLOB, false, false));
        auto recordset = db.database->create_table(u"L", s, udb_indexes());
        as_db2(recordset).cache().set_ask_non_atomic(ask_non_atomic);
        recording_sink sink;
        as_db2(recordset).set_row_error_sink(&sink);
        udb_record row = db2_test_record(s);
        for (int i = 1; i <= 5; ++i) {
            row[0].set_value(i == 3 ? ole_variant::null_value() : ole_variant(i));
            row[1].set_value(
                ole_variant(std::u16string(1000 * i, static_cast<char16_t>(u'a' + i))));
            row[2].set_value(ole_variant(ole_byte_array(100 * i, static_cast<std::uint8_t>(i))));
            recordset->append_record(row);
        }
        recordset->flush();
        EXPECT_EQ(sink.records(), std::vector<std::int32_t>{3});
        recordset.reset();
        EXPECT_EQ(db.rows(u"SELECT \"ID\", LENGTH(\"MEMO\"), SUBSTR(\"MEMO\", 1, 1), "
                          u"LENGTH(\"OLE\"), HEX(SUBSTR(\"OLE\", 1, 1)) FROM \"L\" ORDER BY 1"),
                  (table_rows{{"1", "1000", "b", "100", "01"},
                              {"2", "2000", "c", "200", "02"},
                              {"4", "4000", "e", "400", "04"},
                              {"5", "5000", "f", "500", "05"}}))
            << (ask_non_atomic ? "row by row" : "as one unit");
    }
}

}  // namespace

TEST(db2_append, a_large_array_size_is_cut_to_what_memory_allows_for_wide_rows) {
    db2_test_database db;
    db.database->set_write_settings(db2_write_settings{32767, true});
    udb_schema s;
    s.add(t_ftd(4, u"ID", VT_I4, false, false));
    s.add(t_ftd(16000, u"WIDE", VT_BSTR, false, false));
    auto recordset = db.database->create_table(u"W", s, udb_indexes());
    udb_record row = db2_test_record(s);
    for (int i = 1; i <= 3; ++i) {
        row[0].set_value(ole_variant(i));
        row[1].set_value(ole_variant(std::u16string(16000, u'w')));
        recordset->append_record(row);
    }
    recordset->flush();
    // Three blocks of 16 MB at most, not three of 32767 rows of 32 KB each.
    EXPECT_LE(as_db2(recordset).cache().rows() * 32002, db2_cache::max_block_bytes);
    EXPECT_GT(as_db2(recordset).cache().rows(), 100u);
    recordset.reset();
    EXPECT_EQ(db.value(u"SELECT COUNT(*) FROM \"W\" WHERE LENGTH(\"WIDE\") = 16000"), "3");
}
