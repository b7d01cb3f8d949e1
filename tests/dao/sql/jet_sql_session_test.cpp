// The copies a session makes of the Access tables, and the values they carry.

#include <gtest/gtest.h>

#include <stdexcept>

#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/jet_sql_session.h"
#include "jet_sql_memory_source.h"
#include "jet_sql_test_rows.h"

namespace {

using lines = std::vector<std::string>;

jet_sql_memory_source people_source() {
    jet_sql_memory_source source;
    std::vector<jet_sql_memory_source::row> rows;
    for (int i = 1; i <= 100; ++i) {
        rows.push_back({int_cell(i), text_cell(u"name" + tk_utf8_to_utf16(std::to_string(i))),
                        int_cell(i % 3), null_cell()});
    }
    source.add_table(u"People",
                     {{u"ID", jet_sql_long, 4},
                      {u"Name", jet_sql_text, 20},
                      {u"Kind", jet_sql_long, 4},
                      {u"Photo", jet_sql_long_binary, 0}},
                     std::move(rows));
    return source;
}

TEST(jet_sql_session, copies_only_the_columns_queries_use_and_keeps_them) {
    auto source = people_source();
    jet_sql_session session(source);
    EXPECT_EQ(session.count_rows(u"SELECT * FROM People WHERE ID > 90"), 10);
    EXPECT_EQ(source.reads(u"People"), 1);

    jet_sql_memory_source narrow = people_source();
    jet_sql_session fresh(narrow);
    EXPECT_EQ(fresh.count_rows(u"SELECT Count(*) FROM People"), 1);
    EXPECT_EQ(narrow.last_columns(u"People"), std::vector<int>{});
    auto names = fresh.open(u"SELECT Name FROM People WHERE ID = 7");
    EXPECT_EQ(narrow.last_columns(u"People"), (std::vector<int>{0, 1}));
    EXPECT_EQ(jet_sql_test_read(*names), lines({"name7"}));
    auto again = fresh.open(u"SELECT ID FROM People WHERE Name = 'NAME8'");
    EXPECT_EQ(jet_sql_test_read(*again), lines({"8"}));
    EXPECT_EQ(narrow.reads(u"People"), 2);  // no copy for columns already held
    auto kinds = fresh.open(u"SELECT Kind, Count(*) FROM People GROUP BY Kind");
    EXPECT_EQ(narrow.last_columns(u"People"), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(jet_sql_test_read(*kinds), lines({"0|33", "1|34", "2|33"}));
    EXPECT_EQ(narrow.reads(u"People"), 3);
}

TEST(jet_sql_session, a_running_cursor_keeps_its_copy_when_another_query_needs_more) {
    auto source = people_source();
    jet_sql_session session(source);
    auto first = session.open(u"SELECT ID FROM People ORDER BY ID");
    ASSERT_TRUE(first->next());
    EXPECT_EQ(first->value(0).integer, 1);
    auto second = session.open(u"SELECT Name FROM People WHERE ID = 3");
    EXPECT_EQ(jet_sql_test_read(*second), lines({"name3"}));
    int count = 1;
    while (first->next()) {
        ++count;
    }
    EXPECT_EQ(count, 100);
    // A query prepared but not yet read is simply prepared again over the wider copy.
    auto prepared = session.open(u"SELECT ID FROM People WHERE ID = 5");
    auto wider = session.open(u"SELECT Kind FROM People WHERE ID = 5");
    EXPECT_EQ(jet_sql_test_read(*prepared), lines({"5"}));
    EXPECT_EQ(jet_sql_test_read(*wider), lines({"2"}));
}

TEST(jet_sql_session, cursors_outlive_their_session) {
    auto source = people_source();
    std::unique_ptr<jet_sql_cursor> cursor;
    {
        jet_sql_session session(source);
        cursor = session.open(u"SELECT ID FROM People WHERE ID <= 2");
    }
    EXPECT_EQ(jet_sql_test_read(*cursor), lines({"1", "2"}));
}

TEST(jet_sql_session, a_failing_source_leaves_no_partial_copy) {
    auto source = people_source();
    jet_sql_session session(source);
    source.fail_after(50);
    EXPECT_THROW(session.open(u"SELECT * FROM People"), std::runtime_error);
    source.fail_after(-1);
    EXPECT_EQ(session.count_rows(u"SELECT * FROM People"), 100);
}

TEST(jet_sql_session, test_says_whether_a_select_runs) {
    auto source = people_source();
    jet_sql_session session(source);
    EXPECT_TRUE(session.test(u"SELECT * FROM People"));
    EXPECT_TRUE(session.test(u"SELECT * FROM People WHERE ID > 1000"));
    EXPECT_FALSE(session.test(u"SELECT * FROM Nobody"));
    EXPECT_FALSE(session.test(u"DELETE FROM People"));
    EXPECT_FALSE(session.test(u"SELECT ID / 0 FROM People"));
    EXPECT_FALSE(session.test(u"SELECT"));
}

// Values go through the copy and back unchanged: the empty text is not Null, long texts
// and byte strings stay whole, characters outside the BMP stay pairs, Currency and Decimal
// stay exact, dates keep milliseconds and the days before 1899-12-30.
TEST(jet_sql_session, values_survive_the_copy_exactly) {
    jet_sql_memory_source source;
    const std::u16string long_text(70000, u'x');
    std::vector<std::uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i % 251);
    }
    jet_sql_test_cell early = date_cell(1899, 12, 29, 6);
    jet_sql_test_cell millis;
    millis.kind = jet_sql_test_cell::date;
    millis.real_value = jet_sql_date_value({2005, 6, 7, 8, 9, 10, 123});
    source.add_table(
        u"V",
        {{u"Empty", jet_sql_text, 10},
         {u"Nothing", jet_sql_text, 10},
         {u"Long", jet_sql_memo, 0},
         {u"Emoji", jet_sql_text, 10},
         {u"Bytes", jet_sql_long_binary, 0},
         {u"NoBytes", jet_sql_binary, 10},
         {u"Money", jet_sql_currency, 8},
         {u"Exact", jet_sql_decimal, 16, 28, 6},
         {u"Early", jet_sql_date, 8},
         {u"Millis", jet_sql_date, 8},
         {u"Big", jet_sql_big_int, 8},
         {u"Guid", jet_sql_guid, 16}},
        {{text_cell(u""), null_cell(), text_cell(long_text), text_cell(u"a😀"), bytes_cell(bytes),
          bytes_cell({}), money_cell(INT64_MAX), decimal_cell("-1234567890123456789012.123456"),
          early, millis, int_cell(INT64_MIN),
          bytes_cell({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC,
                      0xDD, 0xEE, 0xFF})}});
    jet_sql_session session(source);
    auto cursor = session.open(u"SELECT * FROM V");
    ASSERT_TRUE(cursor->next());
    const auto empty = cursor->value(0);
    EXPECT_EQ(empty.kind, jet_sql_value_kind::text);
    EXPECT_TRUE(empty.text.empty());
    EXPECT_EQ(cursor->value(1).kind, jet_sql_value_kind::null);
    EXPECT_EQ(cursor->value(2).text, long_text);
    EXPECT_EQ(cursor->value(3).text, u"a😀");
    const auto blob = cursor->value(4);
    ASSERT_EQ(blob.kind, jet_sql_value_kind::binary);
    EXPECT_TRUE(std::equal(blob.bytes.begin(), blob.bytes.end(), bytes.begin(), bytes.end()));
    const auto no_bytes = cursor->value(5);
    EXPECT_EQ(no_bytes.kind, jet_sql_value_kind::binary);
    EXPECT_TRUE(no_bytes.bytes.empty());
    EXPECT_EQ(cursor->value(6).integer, INT64_MAX);
    EXPECT_EQ(cursor->value(7).text, u"-1234567890123456789012.123456");
    EXPECT_EQ(cursor->value(8).real, -1.25);
    const jet_sql_datetime parts = jet_sql_date_parts(cursor->value(9).real);
    EXPECT_EQ(parts.millisecond, 123);
    EXPECT_EQ(cursor->value(10).integer, INT64_MIN);
    EXPECT_EQ(cursor->value(11).bytes.size(), 16u);
    EXPECT_EQ(cursor->columns()[7].precision, 28);
    EXPECT_EQ(cursor->columns()[7].scale, 6);

    auto derived = session.open(
        u"SELECT Len(Long), Len(Emoji), Year(Early), Day(Early), Hour(Early), Guid & '', "
        u"Guid = '{00112233-4455-6677-8899-AABBCCDDEEFF}', Empty Is Null, Empty = '' FROM V");
    EXPECT_EQ(jet_sql_test_read(*derived),
              lines({"70000|3|1899|29|6|{00112233-4455-6677-8899-AABBCCDDEEFF}|-1|0|-1"}));
}

}  // namespace
