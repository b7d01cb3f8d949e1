#include <gtest/gtest.h>

#include <cstring>

#include "db2/cli/db2_exception.h"
#include "db2/rows/db2_cache.h"
#include "db2/rows/db2_cache_column.h"
#include "db2_test_values.h"
#include "ole/ole_number_text.h"
#include "tk/text/tk_utf.h"

namespace {

DECIMAL decimal(const char16_t* text) {
    DECIMAL value{};
    EXPECT_TRUE(ole_decimal_from_string(text, value)) << tk_utf16_to_utf8(text);
    return value;
}

// One column of a three-row block: what a value becomes in the buffer and reads back as.
struct column_under_test {
    column_under_test(SQLSMALLINT sql_type, std::uint32_t size, std::int32_t type_detail = 0)
        : cache(3), column(cache.pieces(), 0, u"Col", size, sql_type, type_detail, 3) {}

    ole_variant round_trip(const ole_variant& value) {
        column.write(1, value);
        ole_variant back;
        column.read(1, back);
        return back;
    }
    std::string refusal(const ole_variant& value) {
        try {
            column.write(1, value);
        } catch (const db2_exception& e) {
            return e.message();
        }
        return "accepted";
    }

    db2_cache cache;
    db2_cache_column column;
};

TEST(db2_cache_column_text, copies_text_within_the_column_and_refuses_longer) {
    column_under_test text(SQL_WVARCHAR, 5);
    EXPECT_EQ(text.round_trip(ole_variant(u"abcde")).get_wstring(), u"abcde");
    EXPECT_EQ(text.column.indicator(1), SQL_NTS);
    const ole_variant empty(u"");
    const ole_variant back = text.round_trip(empty);
    EXPECT_EQ(back.vartype(), VT_BSTR);
    EXPECT_EQ(back.get_wstring(), u"");
    EXPECT_EQ(text.refusal(ole_variant(u"abcdef")),
              "The value for column \"Col\" is too long: 6 characters where the column holds at "
              "most 5.");
    // The refused value left the slot alone.
    ole_variant kept;
    text.column.read(1, kept);
    EXPECT_EQ(kept.get_wstring(), u"");
    EXPECT_EQ(text.round_trip(ole_variant(12)).get_wstring(), u"12");
    EXPECT_EQ(text.round_trip(ole_variant::null_value()).vartype(), VT_EMPTY);
    EXPECT_EQ(text.column.indicator(1), SQL_NULL_DATA);
}

TEST(db2_cache_column_integers, take_every_numeric_kind_within_their_range) {
    column_under_test integer(SQL_INTEGER, 4);
    EXPECT_EQ(integer.round_trip(ole_variant(short{-7})).get_i4(), -7);
    EXPECT_EQ(integer.round_trip(ole_variant(2.9)).get_i4(), 2);
    EXPECT_EQ(integer.round_trip(ole_variant(decimal(u"-123.75"))).get_i4(), -123);
    EXPECT_EQ(integer.round_trip(ole_variant(u"42")).get_i4(), 42);
    EXPECT_EQ(integer.refusal(ole_variant(3e9)),
              "The value 3.000000000000000e+09 is out of range "
              "for column \"Col\".");
    EXPECT_EQ(integer.refusal(ole_variant(u"forty-two")),
              "A value of type 8 cannot be written into column \"Col\".");

    column_under_test small(SQL_SMALLINT, 2);
    EXPECT_EQ(small.round_trip(ole_variant(-32768)).get_i2(), -32768);
    EXPECT_NE(small.refusal(ole_variant(70000)), "accepted");

    column_under_test bit(SQL_BIT, 1);
    const ole_variant truth = bit.round_trip(ole_variant(true));
    EXPECT_EQ(truth.vartype(), VT_BOOL);
    EXPECT_EQ(truth.get_bool(), VARIANT_TRUE);
    EXPECT_EQ(bit.column.slot(1)[0], 1);

    column_under_test big(SQL_BIGINT, 8);
    EXPECT_EQ(big.round_trip(ole_variant(9007199254740993LL)).get_i8(), 9007199254740993LL);
    EXPECT_EQ(big.round_trip(ole_variant(123)).get_i8(), 123);
    EXPECT_EQ(big.round_trip(ole_variant(4000000000u)).get_i8(), 4000000000LL);
    EXPECT_EQ(big.round_trip(ole_variant(1e15)).get_i8(), 1000000000000000LL);
    EXPECT_EQ(big.round_trip(ole_variant(CY{123456789})).get_i8(), 12345);
    EXPECT_EQ(big.round_trip(ole_variant(decimal(u"12345678901234"))).get_i8(), 12345678901234LL);
    EXPECT_NE(big.refusal(ole_variant(18446744073709551615ULL)), "accepted");
}

TEST(db2_cache_column_floating, take_every_numeric_kind) {
    column_under_test real(SQL_REAL, 4);
    EXPECT_EQ(real.round_trip(ole_variant(1.5)).get_r4(), 1.5f);
    EXPECT_EQ(real.round_trip(ole_variant(3)).get_r4(), 3.0f);
    EXPECT_EQ(real.round_trip(ole_variant(0.25f)).get_r4(), 0.25f);
    EXPECT_NE(real.refusal(ole_variant(1e300)), "accepted");

    column_under_test dbl(SQL_DOUBLE, 8);
    EXPECT_EQ(dbl.round_trip(ole_variant(CY{15000})).get_r8(), 1.5);
    EXPECT_EQ(dbl.round_trip(ole_variant(0.1)).get_r8(), 0.1);
}

TEST(db2_cache_column_exact_numbers, travel_as_text_digit_for_digit) {
    column_under_test dec(SQL_DECIMAL, 30, (28 << 8) | 6);
    const DECIMAL big = decimal(u"-1234567890123456789012.123456");
    const ole_variant back = dec.round_trip(ole_variant(big));
    EXPECT_EQ(back.vartype(), VT_DECIMAL);
    EXPECT_EQ(ole_decimal_to_string(back.get_decimal()), "-1234567890123456789012.123456");
    EXPECT_EQ(
        ole_decimal_to_string(dec.round_trip(ole_variant(CY{-922337203685477580LL})).get_decimal()),
        "-92233720368547.758");
    EXPECT_EQ(ole_decimal_to_string(dec.round_trip(ole_variant(1.1)).get_decimal()),
              "1.1000000000000001");

    column_under_test decfloat(SQL_DECFLOAT, 0, 34 << 8);
    decfloat.column.write(0, ole_variant(u"1234567890123456789012345678901234"));
    ole_variant wide;
    decfloat.column.read(0, wide);
    // More digits than a decimal value holds: it stays text rather than being rounded.
    EXPECT_EQ(wide.vartype(), VT_BSTR);
    EXPECT_EQ(wide.get_wstring(), u"1234567890123456789012345678901234");
}

TEST(db2_cache_column_dates, keep_milliseconds_and_clear_what_the_column_lacks) {
    const SYSTEMTIME t = ole_calendar(2001, 2, 3, 4, 5, 6, 789);

    column_under_test stamp(SQL_TYPE_TIMESTAMP, 26);
    const SYSTEMTIME back = stamp.round_trip(ole_variant(t)).calendar();
    EXPECT_EQ(back.wYear, 2001);
    EXPECT_EQ(back.wSecond, 6);
    EXPECT_EQ(back.wMilliseconds, 789);
    SQL_TIMESTAMP_STRUCT raw{};
    std::memcpy(&raw, stamp.column.slot(1), sizeof raw);
    EXPECT_EQ(raw.fraction, 789000000u);

    column_under_test date(SQL_TYPE_DATE, 10);
    const SYSTEMTIME day = date.round_trip(ole_variant(t)).calendar();
    EXPECT_EQ(day.wDay, 3);
    EXPECT_EQ(day.wHour, 0);
    EXPECT_EQ(day.wMilliseconds, 0);

    column_under_test time(SQL_TYPE_TIME, 8);
    const SYSTEMTIME clock = time.round_trip(ole_variant(t)).calendar();
    EXPECT_EQ(clock.wYear, 0);
    EXPECT_EQ(clock.wHour, 4);
    EXPECT_EQ(clock.wMilliseconds, 0);

    EXPECT_EQ(stamp.round_trip(ole_variant(u"2001-02-03 10:20:30")).calendar().wHour, 10);
    EXPECT_NE(stamp.refusal(ole_variant(u"not a date")), "accepted");
    EXPECT_NE(stamp.refusal(ole_variant(5)), "accepted");
}

TEST(db2_cache_column_binary, copies_bytes_within_the_column_and_refuses_longer) {
    column_under_test bytes(SQL_VARBINARY, 4);
    const ole_byte_array four{1, 2, 0, 4};
    EXPECT_EQ(bytes.round_trip(ole_variant(four)).get_array(), four);
    EXPECT_EQ(bytes.refusal(ole_variant(ole_byte_array{1, 2, 3, 4, 5})),
              "The value for column \"Col\" is too long: 5 bytes where the column holds at most "
              "4.");
    EXPECT_NE(bytes.refusal(ole_variant(u"text")), "accepted");
}

TEST(db2_cache_column_large_objects, become_pieces_sent_at_execution) {
    db2_cache cache(3);
    udb_schema schema;
    schema.add(t_ftd(0, u"Memo", VT_BSTR, false, false));
    schema.add(t_ftd(0, u"Blob", VT_BLOB, false, false));
    schema.add(t_ftd(2, u"Short", VT_BSTR, false, false));
    cache.allocate(schema, {SQL_CLOB, SQL_BLOB, SQL_WVARCHAR});

    // Longer values than a row's slot holds are sent at execution.
    const std::u16string long_text(300, u'x');
    const ole_byte_array long_bytes(600, 9);
    udb_record row = db2_test_record(
        schema, {ole_variant(long_text), ole_variant(long_bytes), ole_variant(u"ok")});
    cache.store_row(0, row, 1);
    EXPECT_EQ(cache.piece_count(), 2u);
    EXPECT_EQ(cache.column(0).indicator(0), SQL_DATA_AT_EXEC);
    EXPECT_EQ(cache.column(1).indicator(0), SQL_LEN_DATA_AT_EXEC(600));

    // A value too long for the third column refuses the record: its pieces go too.
    row[2].set_value(ole_variant(u"too long"));
    EXPECT_THROW(cache.store_row(1, row, 2), db2_exception);
    EXPECT_EQ(cache.piece_count(), 2u);
    // An empty memo stays an empty text, not NULL; a short value goes in its slot.
    row[0].set_value(ole_variant(u""));
    row[1].set_value(ole_variant(ole_byte_array{9, 8, 7}));
    row[2].set_value(ole_variant(u"ok"));
    cache.store_row(1, row, 2);
    EXPECT_EQ(cache.column(0).indicator(1), SQL_NTS);
    EXPECT_EQ(cache.column(1).indicator(1), 3);
    EXPECT_EQ(cache.piece_count(), 2u);
}

TEST(db2_cache_rows, a_record_of_another_shape_fails_the_table_not_the_record) {
    db2_cache cache(3);
    udb_schema schema;
    schema.add(t_ftd(4, u"A", VT_I4, false, false));
    schema.add(t_ftd(4, u"B", VT_I4, false, false));
    cache.allocate(schema, {SQL_INTEGER, SQL_INTEGER});
    udb_record row;
    row.add(std::make_unique<udb_field>(u"A", 4, ole_variant(1), false, false));
    try {
        cache.store_row(0, row, 1);
        FAIL() << "a short record was stored";
    } catch (const db2_exception&) {
        FAIL() << "raised as a refused record";
    } catch (const tk_exception& e) {
        EXPECT_EQ(e.level(), tk_exception::level_error);
    }
}

}  // namespace
