// DB2's types as ODBC describes them, in one table per kind.
#include "odbc/convert/db2lite_odbc_types.h"

#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <iterator>

namespace db2lite_odbc_types {

namespace {

using k = db2lite_kind;

// A size as a function of the declared length or scale.
using size_rule = std::int64_t (*)(const db2lite_type&);

template <std::int64_t N>
std::int64_t fixed(const db2lite_type&) {
    return N;
}
std::int64_t declared(const db2lite_type& t) {
    return t.length;
}
// DECIMAL's digits with a sign and a decimal point.
std::int64_t with_sign_and_point(const db2lite_type& t) {
    return t.length + 2;
}
std::int64_t decfloat_bytes(const db2lite_type& t) {
    return t.length == 16 ? 8 : 16;
}
std::int64_t decfloat_characters(const db2lite_type& t) {
    return t.length == 16 ? 23 : 42;
}
// Two for each unit of the length: UTF-16 bytes of graphic strings, hexadecimal digits of
// binary strings; never more than a large object can hold.
std::int64_t twice_declared(const db2lite_type& t) {
    return std::min(t.length * 2, db2lite_types::max_lob_length);
}
std::int64_t timestamp_characters(const db2lite_type& t) {
    return t.scale == 0 ? 19 : 20 + t.scale;
}

enum class digits : std::uint8_t { none, zero, scale };

struct description {
    db2lite_kind kind;
    SQLSMALLINT sql_type;
    SQLSMALLINT c_type;  // SQL_C_DEFAULT
    std::int16_t radix;  // 0: none
    digits decimal_digits;
    size_rule column_size;
    size_rule buffer_length;
    size_rule display_size;
};

// One row per kind, in the order of db2lite_kind. CHAR and VARCHAR FOR BIT DATA are
// described as BINARY and VARBINARY, which they are to ODBC.
constexpr description descriptions[] = {
    {k::smallint, SQL_SMALLINT, SQL_C_SSHORT, 10, digits::zero, fixed<5>, fixed<2>, fixed<6>},
    {k::integer, SQL_INTEGER, SQL_C_SLONG, 10, digits::zero, fixed<10>, fixed<4>, fixed<11>},
    {k::bigint, SQL_BIGINT, SQL_C_SBIGINT, 10, digits::zero, fixed<19>, fixed<8>, fixed<20>},
    {k::real, SQL_REAL, SQL_C_FLOAT, 2, digits::none, fixed<24>, fixed<4>, fixed<13>},
    {k::double_precision, SQL_DOUBLE, SQL_C_DOUBLE, 2, digits::none, fixed<53>, fixed<8>,
     fixed<22>},
    {k::decimal, SQL_DECIMAL, SQL_C_CHAR, 10, digits::scale, declared, with_sign_and_point,
     with_sign_and_point},
    {k::decfloat, sql_decfloat, SQL_C_CHAR, 10, digits::none, declared, decfloat_bytes,
     decfloat_characters},
    {k::character, SQL_CHAR, SQL_C_CHAR, 0, digits::none, declared, declared, declared},
    {k::varchar, SQL_VARCHAR, SQL_C_CHAR, 0, digits::none, declared, declared, declared},
    {k::binary, SQL_BINARY, SQL_C_BINARY, 0, digits::none, declared, declared, twice_declared},
    {k::varbinary, SQL_VARBINARY, SQL_C_BINARY, 0, digits::none, declared, declared,
     twice_declared},
    {k::graphic, sql_graphic, SQL_C_WCHAR, 0, digits::none, declared, twice_declared, declared},
    {k::vargraphic, sql_vargraphic, SQL_C_WCHAR, 0, digits::none, declared, twice_declared,
     declared},
    {k::clob, sql_clob, SQL_C_CHAR, 0, digits::none, declared, declared, declared},
    {k::dbclob, sql_dbclob, SQL_C_WCHAR, 0, digits::none, declared, twice_declared, declared},
    {k::blob, sql_blob, SQL_C_BINARY, 0, digits::none, declared, declared, twice_declared},
    {k::date, SQL_TYPE_DATE, SQL_C_TYPE_DATE, 0, digits::none, fixed<10>, fixed<6>, fixed<10>},
    {k::time, SQL_TYPE_TIME, SQL_C_TYPE_TIME, 0, digits::zero, fixed<8>, fixed<6>, fixed<8>},
    {k::timestamp, SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, 0, digits::scale, timestamp_characters,
     fixed<16>, timestamp_characters},
    {k::xml, sql_xml, SQL_C_CHAR, 0, digits::none, fixed<db2lite_types::max_lob_length>,
     fixed<db2lite_types::max_lob_length>, fixed<db2lite_types::max_lob_length>},
    {k::boolean, sql_boolean, SQL_C_BIT, 0, digits::none, fixed<1>, fixed<1>, fixed<1>},
};

constexpr bool in_kind_order() {
    for (std::size_t i = 0; i < std::size(descriptions); ++i) {
        if (descriptions[i].kind != static_cast<db2lite_kind>(i)) {
            return false;
        }
    }
    return std::size(descriptions) == db2lite_kind_count;
}
static_assert(in_kind_order());

const description& of(const db2lite_type& t) {
    if (t.for_bit_data && t.kind == k::character) {
        return descriptions[static_cast<std::size_t>(k::binary)];
    }
    if (t.for_bit_data && t.kind == k::varchar) {
        return descriptions[static_cast<std::size_t>(k::varbinary)];
    }
    return descriptions[static_cast<std::size_t>(t.kind)];
}

}  // namespace

SQLSMALLINT odbc_type(const db2lite_type& t) {
    return of(t).sql_type;
}

std::string_view odbc_type_name(const db2lite_type& t) {
    switch (t.kind) {
        case k::character:
            return t.for_bit_data ? "CHAR () FOR BIT DATA" : "CHAR";
        case k::varchar:
            return t.for_bit_data ? "VARCHAR () FOR BIT DATA" : "VARCHAR";
        default:
            return db2lite_types::syscat_typename(t);
    }
}

std::int64_t column_size(const db2lite_type& t) {
    return of(t).column_size(t);
}

std::int64_t buffer_length(const db2lite_type& t) {
    return of(t).buffer_length(t);
}

std::int64_t display_size(const db2lite_type& t) {
    return of(t).display_size(t);
}

std::optional<std::int16_t> decimal_digits(const db2lite_type& t) {
    switch (of(t).decimal_digits) {
        case digits::zero:
            return 0;
        case digits::scale:
            return static_cast<std::int16_t>(t.scale);
        case digits::none:
            break;
    }
    return std::nullopt;
}

std::optional<std::int16_t> precision_radix(const db2lite_type& t) {
    const std::int16_t radix = of(t).radix;
    return radix != 0 ? std::optional<std::int16_t>(radix) : std::nullopt;
}

std::optional<std::int64_t> char_octet_length(const db2lite_type& t) {
    if (db2lite_types::is_character(t) || db2lite_types::is_binary(t)) {
        return buffer_length(t);
    }
    return std::nullopt;
}

std::int16_t datetime_subcode(const db2lite_type& t) {
    switch (of(t).sql_type) {
        case SQL_TYPE_DATE:
            return SQL_CODE_DATE;
        case SQL_TYPE_TIME:
            return SQL_CODE_TIME;
        case SQL_TYPE_TIMESTAMP:
            return SQL_CODE_TIMESTAMP;
        default:
            return 0;
    }
}

std::int64_t precision(const db2lite_type& t) {
    // TIME and TIMESTAMP answer their fraction digits.
    if (t.kind == k::time || t.kind == k::timestamp) {
        return *decimal_digits(t);
    }
    return column_size(t);
}

SQLSMALLINT default_c_type(const db2lite_type& t) {
    return of(t).c_type;
}

}  // namespace db2lite_odbc_types
