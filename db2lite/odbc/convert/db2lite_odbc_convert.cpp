// Converting stored values to the application's C types by ODBC's rules.
#include "odbc/convert/db2lite_odbc_convert.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/errors/db2lite_messages.h"
#include "engine/values/db2lite_datetime.h"
#include "engine/values/db2lite_decimal.h"
#include "engine/values/db2lite_hex.h"
#include "engine/values/db2lite_utf.h"
#include "odbc/convert/db2lite_odbc_binding.h"
#include "odbc/convert/db2lite_odbc_types.h"
#include "odbc/handles/db2lite_odbc_answer.h"

namespace db2lite_odbc_convert {

namespace {

using ct = db2lite_cell::type_t;

void set_indicator(const db2lite_out_buffer& out, SQLLEN length) {
    if (out.indicator != nullptr) {
        *out.indicator = length;
    }
}

// The value as text (UTF-8), for character targets.
void text_form(const db2lite_cell& cell, const db2lite_type& type, std::string& out) {
    char buffer[48];
    switch (cell.type) {
        case ct::text:
            out.assign(cell.data, cell.size);
            return;
        case ct::integer: {
            const auto r = std::to_chars(buffer, buffer + sizeof buffer, cell.integer);
            out.assign(buffer, r.ptr);
            return;
        }
        case ct::real: {
            const auto r =
                type.kind == db2lite_kind::real
                    ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(cell.real))
                    : std::to_chars(buffer, buffer + sizeof buffer, cell.real);
            out.assign(buffer, r.ptr);
            return;
        }
        case ct::blob:
            out.clear();
            db2lite_hex::append(cell.bytes(), out);
            return;
        case ct::null:
            out.clear();
            return;
    }
}

// The value as text (UTF-8): stored text as it is, anything else written into `scratch`.
std::string_view text_view(const db2lite_cell& cell, const db2lite_type& type,
                           std::string& scratch) {
    if (cell.type == ct::text) {
        return cell.bytes();
    }
    text_form(cell, type, scratch);
    return scratch;
}

// The value as an exact number; raises 22018 for text that is no number, 07006 for bytes.
db2lite_decimal::number number_of(const db2lite_cell& cell) {
    db2lite_decimal::number n;
    switch (cell.type) {
        case ct::integer:
            db2lite_decimal::from_int64(cell.integer, n);
            return n;
        case ct::real:
            db2lite_decimal::from_double(cell.real, n);
            return n;
        case ct::text:
            if (!db2lite_decimal::parse(cell.bytes(), n, true)) {
                throw db2lite_msg::invalid_character_value();
            }
            return n;
        default:
            throw db2lite_msg::invalid_conversion();
    }
}

// The value as a double, for floating-point and bit targets.
double double_of(const db2lite_cell& cell) {
    if (cell.type == ct::integer) {
        return static_cast<double>(cell.integer);
    }
    if (cell.type == ct::real) {
        return cell.real;
    }
    return db2lite_decimal::to_double(number_of(cell));
}

bool has_fraction(const db2lite_decimal::number& n) {
    for (int i = 0; i < n.count; ++i) {
        // Digit i has weight 10^(exponent + count - 1 - i).
        if (n.exponent + n.count - 1 - i < 0 && n.digits[i] != '0') {
            return true;
        }
    }
    return false;
}

db2lite_conversion integer_target(const db2lite_cell& cell, const db2lite_out_buffer& out,
                                  std::int64_t low, std::uint64_t high, std::size_t size) {
    std::int64_t value = 0;
    std::uint64_t unsigned_value = 0;
    bool negative = false;
    bool fraction = false;
    if (cell.type == ct::integer) {
        value = cell.integer;
        negative = value < 0;
        unsigned_value = negative ? 0 : static_cast<std::uint64_t>(value);
    } else if (cell.type == ct::real) {
        if (!std::isfinite(cell.real) || cell.real < -9.3e18 || cell.real > 1.85e19) {
            throw db2lite_msg::numeric_value_out_of_range();
        }
        const double whole = std::trunc(cell.real);
        fraction = whole != cell.real;
        negative = whole < 0;
        if (negative) {
            if (whole < -9223372036854775808.0) {
                throw db2lite_msg::numeric_value_out_of_range();
            }
            value = static_cast<std::int64_t>(whole);
        } else {
            unsigned_value =
                whole >= 18446744073709551616.0 ? UINT64_MAX : static_cast<std::uint64_t>(whole);
            value = unsigned_value > static_cast<std::uint64_t>(INT64_MAX)
                        ? INT64_MAX
                        : static_cast<std::int64_t>(unsigned_value);
        }
    } else {
        const db2lite_decimal::number n = number_of(cell);
        if (n.kind != db2lite_decimal::number::kind_t::finite) {
            throw db2lite_msg::numeric_value_out_of_range();
        }
        fraction = has_fraction(n);
        negative = n.negative && !n.is_zero();
        if (!db2lite_decimal::to_int64(n, value)) {
            // Beyond int64: only an unsigned 64-bit target can still hold it.
            if (negative || high != UINT64_MAX) {
                throw db2lite_msg::numeric_value_out_of_range();
            }
            const double d = db2lite_decimal::to_double(n);
            if (d >= 18446744073709551616.0) {
                throw db2lite_msg::numeric_value_out_of_range();
            }
            unsigned_value = static_cast<std::uint64_t>(d);
        } else {
            unsigned_value = negative ? 0 : static_cast<std::uint64_t>(value);
        }
    }
    if (negative ? value < low : unsigned_value > high) {
        throw db2lite_msg::numeric_value_out_of_range();
    }
    // In range, so the low bytes are the value for signed and unsigned targets alike.
    const std::int64_t narrow = negative ? value : static_cast<std::int64_t>(unsigned_value);
    switch (size) {
        case 1:
            db2lite_store(out.value, static_cast<std::int8_t>(narrow));
            break;
        case 2:
            db2lite_store(out.value, static_cast<std::int16_t>(narrow));
            break;
        case 4:
            db2lite_store(out.value, static_cast<std::int32_t>(narrow));
            break;
        default:
            if (negative) {
                db2lite_store(out.value, value);
            } else {
                db2lite_store(out.value, unsigned_value);
            }
            break;
    }
    set_indicator(out, static_cast<SQLLEN>(size));
    return fraction ? db2lite_conversion::fraction_truncated : db2lite_conversion::ok;
}

db2lite_conversion floating_target(const db2lite_cell& cell, const db2lite_out_buffer& out,
                                   bool single) {
    const double value = double_of(cell);
    if (single) {
        if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
            throw db2lite_msg::numeric_value_out_of_range();
        }
        db2lite_answer(out.value, out.indicator, static_cast<float>(value));
    } else {
        db2lite_answer(out.value, out.indicator, value);
    }
    return db2lite_conversion::ok;
}

db2lite_conversion bit_target(const db2lite_cell& cell, const db2lite_out_buffer& out) {
    const double value = double_of(cell);
    if (value < 0 || value >= 2) {
        throw db2lite_msg::numeric_value_out_of_range();
    }
    db2lite_answer(out.value, out.indicator, static_cast<SQLCHAR>(value >= 1 ? 1 : 0));
    return value == 0 || value == 1 ? db2lite_conversion::ok
                                    : db2lite_conversion::fraction_truncated;
}

db2lite_conversion datetime_target(const db2lite_cell& cell, const db2lite_type& type,
                                   const db2lite_out_buffer& out) {
    using db2lite_datetime::outcome;
    if (cell.type != ct::text) {
        throw db2lite_msg::invalid_conversion();
    }
    const std::string_view text = cell.bytes();
    db2lite_datetime::value v;
    bool has_date = true;
    bool has_time = true;
    if (type.kind == db2lite_kind::time ||
        (db2lite_datetime::parse_timestamp(text, v) != outcome::ok &&
         db2lite_datetime::parse_time(text, v) == outcome::ok)) {
        if (db2lite_datetime::parse_time(text, v) != outcome::ok) {
            throw db2lite_msg::invalid_character_value();
        }
        has_date = false;
    } else if (db2lite_datetime::parse_timestamp(text, v) != outcome::ok) {
        throw db2lite_msg::invalid_character_value();
    }
    if (type.kind == db2lite_kind::date) {
        has_time = false;
    }
    db2lite_conversion result = db2lite_conversion::ok;
    switch (out.c_type) {
        case SQL_C_TYPE_DATE:
        case SQL_C_DATE: {
            if (!has_date) {
                throw db2lite_msg::invalid_conversion();
            }
            SQL_DATE_STRUCT d{};
            d.year = static_cast<SQLSMALLINT>(v.year);
            d.month = static_cast<SQLUSMALLINT>(v.month);
            d.day = static_cast<SQLUSMALLINT>(v.day);
            if (has_time && (v.hour != 0 || v.minute != 0 || v.second != 0 || v.picoseconds != 0)) {
                result = db2lite_conversion::fraction_truncated;
            }
            db2lite_answer(out.value, out.indicator, d);
            return result;
        }
        case SQL_C_TYPE_TIME:
        case SQL_C_TIME: {
            if (!has_time) {
                throw db2lite_msg::invalid_conversion();
            }
            SQL_TIME_STRUCT t{};
            t.hour = static_cast<SQLUSMALLINT>(v.hour);
            t.minute = static_cast<SQLUSMALLINT>(v.minute);
            t.second = static_cast<SQLUSMALLINT>(v.second);
            if (v.picoseconds != 0) {
                result = db2lite_conversion::fraction_truncated;
            }
            db2lite_answer(out.value, out.indicator, t);
            return result;
        }
        default: {
            if (!has_date) {
                // A time alone is a timestamp of today, as ODBC converts it.
                const auto today = db2lite_datetime::now();
                v.year = today.year;
                v.month = today.month;
                v.day = today.day;
            }
            SQL_TIMESTAMP_STRUCT ts{};
            ts.year = static_cast<SQLSMALLINT>(v.year);
            ts.month = static_cast<SQLUSMALLINT>(v.month);
            ts.day = static_cast<SQLUSMALLINT>(v.day);
            ts.hour = static_cast<SQLUSMALLINT>(v.hour);
            ts.minute = static_cast<SQLUSMALLINT>(v.minute);
            ts.second = static_cast<SQLUSMALLINT>(v.second);
            ts.fraction = static_cast<SQLUINTEGER>(v.picoseconds / 1000);
            if (v.picoseconds % 1000 != 0) {
                result = db2lite_conversion::fraction_truncated;
            }
            db2lite_answer(out.value, out.indicator, ts);
            return result;
        }
    }
}

db2lite_conversion numeric_target(const db2lite_cell& cell, const db2lite_type& type,
                                  const db2lite_out_buffer& out) {
    const db2lite_decimal::number n = number_of(cell);
    if (n.kind != db2lite_decimal::number::kind_t::finite) {
        throw db2lite_msg::numeric_value_out_of_range();
    }
    const int scale = type.kind == db2lite_kind::decimal ? type.scale : 0;
    std::string text;
    if (db2lite_decimal::to_decimal(n, 38, scale, text) != db2lite_decimal::fit::ok) {
        throw db2lite_msg::numeric_value_out_of_range();
    }
    SQL_NUMERIC_STRUCT s{};
    s.precision = static_cast<SQLCHAR>(type.kind == db2lite_kind::decimal ? type.length : 38);
    s.scale = static_cast<SQLSCHAR>(scale);
    s.sign = text[0] == '-' ? 0 : 1;
    unsigned __int128 magnitude = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        }
    }
    for (int i = 0; i < SQL_MAX_NUMERIC_LEN; ++i) {
        s.val[i] = static_cast<SQLCHAR>(magnitude & 0xFF);
        magnitude >>= 8;
    }
    db2lite_answer(out.value, out.indicator, s);
    return has_fraction(n) && scale == 0 ? db2lite_conversion::fraction_truncated
                                         : db2lite_conversion::ok;
}

}  // namespace

SQLSMALLINT resolve_c_type(SQLSMALLINT c_type, const db2lite_type& type) {
    if (c_type == SQL_C_DEFAULT) {
        return db2lite_odbc_types::default_c_type(type);
    }
    if (!db2lite_odbc_binding::is_supported_c_type(c_type)) {
        throw db2lite_msg::program_type_out_of_range();
    }
    return c_type;
}

bool is_variable_length(SQLSMALLINT c_type) {
    return c_type == SQL_C_CHAR || c_type == SQL_C_WCHAR || c_type == SQL_C_BINARY;
}

void value_bytes(const db2lite_cell& cell, const db2lite_type& type, SQLSMALLINT c_type,
                 std::string& out) {
    if (c_type == SQL_C_BINARY) {
        if (cell.type == ct::text || cell.type == ct::blob) {
            out.assign(cell.data, cell.size);
        } else {
            text_form(cell, type, out);
        }
        return;
    }
    if (c_type == SQL_C_WCHAR) {
        std::string text;
        const std::string_view utf8 = text_view(cell, type, text);
        std::u16string units;
        db2lite_utf::append_utf16(utf8, units);
        out.assign(reinterpret_cast<const char*>(units.data()), units.size() * 2);
        return;
    }
    text_form(cell, type, out);
}

db2lite_conversion convert(const db2lite_cell& cell, const db2lite_type& type,
                           const db2lite_out_buffer& out) {
    if (cell.is_null()) {
        if (out.indicator == nullptr) {
            throw db2lite_msg::indicator_required();
        }
        *out.indicator = SQL_NULL_DATA;
        return db2lite_conversion::ok;
    }
    switch (out.c_type) {
        case SQL_C_CHAR: {
            std::string text;
            const std::string_view value = text_view(cell, type, text);
            set_indicator(out, static_cast<SQLLEN>(value.size()));
            if (out.value == nullptr || out.capacity <= 0) {
                return out.value == nullptr ? db2lite_conversion::ok
                                            : db2lite_conversion::truncated;
            }
            auto* target = static_cast<char*>(out.value);
            std::size_t n = value.size();
            const bool truncated = n >= static_cast<std::size_t>(out.capacity);
            if (truncated) {
                n = static_cast<std::size_t>(out.capacity - 1);
            }
            std::memcpy(target, value.data(), n);
            target[n] = 0;
            return truncated ? db2lite_conversion::truncated : db2lite_conversion::ok;
        }
        case SQL_C_WCHAR: {
            std::string text;
            const std::string_view value = text_view(cell, type, text);
            auto* target = static_cast<char16_t*>(out.value);
            const SQLLEN chars = out.capacity / 2;
            const std::size_t room =
                target != nullptr && chars > 0 ? static_cast<std::size_t>(chars - 1) : 0;
            const auto r = db2lite_utf::utf8_to_utf16_bounded(value, target, room);
            if (target != nullptr && chars > 0) {
                target[r.written] = 0;
            }
            set_indicator(out, static_cast<SQLLEN>(r.total * 2));
            return r.total > room && target != nullptr ? db2lite_conversion::truncated
                                                       : db2lite_conversion::ok;
        }
        case SQL_C_BINARY: {
            std::string bytes;
            value_bytes(cell, type, SQL_C_BINARY, bytes);
            set_indicator(out, static_cast<SQLLEN>(bytes.size()));
            const std::size_t n =
                std::min(bytes.size(), static_cast<std::size_t>(std::max<SQLLEN>(out.capacity, 0)));
            if (out.value != nullptr && n > 0) {
                std::memcpy(out.value, bytes.data(), n);
            }
            return n < bytes.size() && out.value != nullptr ? db2lite_conversion::truncated
                                                            : db2lite_conversion::ok;
        }
        case SQL_C_SLONG:
        case SQL_C_LONG:
            return integer_target(cell, out, INT32_MIN, INT32_MAX, 4);
        case SQL_C_ULONG:
            return integer_target(cell, out, 0, UINT32_MAX, 4);
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            return integer_target(cell, out, INT16_MIN, INT16_MAX, 2);
        case SQL_C_USHORT:
            return integer_target(cell, out, 0, UINT16_MAX, 2);
        case SQL_C_STINYINT:
        case SQL_C_TINYINT:
            return integer_target(cell, out, INT8_MIN, INT8_MAX, 1);
        case SQL_C_UTINYINT:
            return integer_target(cell, out, 0, UINT8_MAX, 1);
        case SQL_C_SBIGINT:
            return integer_target(cell, out, INT64_MIN, INT64_MAX, 8);
        case SQL_C_UBIGINT:
            return integer_target(cell, out, 0, UINT64_MAX, 8);
        case SQL_C_BIT:
            return bit_target(cell, out);
        case SQL_C_FLOAT:
            return floating_target(cell, out, true);
        case SQL_C_DOUBLE:
            return floating_target(cell, out, false);
        case SQL_C_TYPE_DATE:
        case SQL_C_DATE:
        case SQL_C_TYPE_TIME:
        case SQL_C_TIME:
        case SQL_C_TYPE_TIMESTAMP:
        case SQL_C_TIMESTAMP:
            return datetime_target(cell, type, out);
        case SQL_C_NUMERIC:
            return numeric_target(cell, type, out);
        default:
            throw db2lite_msg::program_type_out_of_range();
    }
}

}  // namespace db2lite_odbc_convert
