#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Access's data type codes (DAO's Field.Type), plus a code for the Null literal, whose
// type is that of whatever it meets.
enum jet_sql_type : std::int16_t {
    jet_sql_null_type = 0,
    jet_sql_boolean = 1,
    jet_sql_byte = 2,
    jet_sql_integer = 3,
    jet_sql_long = 4,
    jet_sql_currency = 5,
    jet_sql_single = 6,
    jet_sql_double = 7,
    jet_sql_date = 8,
    jet_sql_binary = 9,
    jet_sql_text = 10,
    jet_sql_long_binary = 11,
    jet_sql_memo = 12,
    jet_sql_guid = 15,
    jet_sql_big_int = 16,
    jet_sql_decimal = 20,
};

// Dates travel as Access stores them: days since 1899-12-30 as a double, the time of day in
// the fraction. Before 1899-12-30 the fraction still counts forward from midnight
// (1899-12-29 06:00 is -1.25). Currency travels as an integer count of ten-thousandths.
inline constexpr std::int64_t jet_sql_currency_scale = 10000;

inline constexpr bool jet_sql_is_text(jet_sql_type type) {
    return type == jet_sql_text || type == jet_sql_memo;
}
inline constexpr bool jet_sql_is_binary(jet_sql_type type) {
    return type == jet_sql_binary || type == jet_sql_long_binary || type == jet_sql_guid;
}
inline constexpr bool jet_sql_is_integral(jet_sql_type type) {
    return type == jet_sql_boolean || type == jet_sql_byte || type == jet_sql_integer ||
           type == jet_sql_long || type == jet_sql_big_int;
}
inline constexpr bool jet_sql_is_numeric(jet_sql_type type) {
    return jet_sql_is_integral(type) || type == jet_sql_currency || type == jet_sql_single ||
           type == jet_sql_double || type == jet_sql_decimal;
}

// One column of an Access table as the query engine needs it.
struct jet_sql_source_column {
    std::u16string name;
    jet_sql_type type = jet_sql_text;
    std::int32_t size = 0;
    std::uint8_t precision = 0;  // Decimal only
    std::uint8_t scale = 0;      // Decimal only
};

struct jet_sql_table_info {
    std::u16string name;
    std::vector<jet_sql_source_column> columns;
};

// One column of a query's result.
struct jet_sql_result_column {
    std::u16string name;
    jet_sql_type type = jet_sql_text;
    std::int32_t size = 0;
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
    // The Access table and column it comes from when it is a plain column, else empty.
    std::u16string origin_table;
    std::u16string origin_column;
};

enum class jet_sql_value_kind : std::uint8_t {
    null,
    boolean,   // integer: -1 or 0
    integer,   // integer: Byte, Integer, Long, Large Number
    real,      // real: Single, Double
    currency,  // integer: ten-thousandths
    decimal,   // text: the exact digits, "-12.345600"
    date,      // real: the Access date number
    text,      // text
    binary,    // bytes: Binary, OLE object, GUID (its 16 bytes)
};

// One cell of a result row. The views stay valid until the cursor moves.
struct jet_sql_value {
    jet_sql_value_kind kind = jet_sql_value_kind::null;
    std::int64_t integer = 0;
    double real = 0;
    std::u16string_view text;
    std::span<const std::uint8_t> bytes;
};
