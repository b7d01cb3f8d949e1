// DB2's assignment rules, one function per family of target types.
#include "engine/execution/db2lite_assign.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/errors/db2lite_messages.h"
#include "engine/values/db2lite_decimal.h"
#include "engine/values/db2lite_hex.h"
#include "engine/values/db2lite_utf.h"

namespace {

using k = db2lite_kind;
using vk = db2lite_source_value::kind_t;

// DB2 shows at most 70 bytes of a value in a message token.
std::string message_value(const db2lite_source_value& v) {
    std::string text;
    switch (v.kind) {
        case vk::text:
        case vk::binary:
        case vk::number_text:
            text.assign(v.bytes());
            break;
        case vk::text16:
            text = db2lite_utf::to_utf8(v.units());
            break;
        default:
            break;
    }
    if (text.size() > 70) {
        std::size_t cut = 70;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.resize(cut);
    }
    return text;
}

[[noreturn]] void too_long(const db2lite_source_value& v) {
    if (v.host_variable) {
        throw db2lite_msg::host_variable_out_of_range("22001");
    }
    throw db2lite_msg::value_too_long(message_value(v));
}

[[noreturn]] void overflow(const db2lite_source_value& v) {
    if (v.host_variable) {
        throw db2lite_msg::host_variable_out_of_range("22003");
    }
    throw db2lite_msg::numeric_overflow();
}

[[noreturn]] void incompatible(const db2lite_column_def& column, const db2lite_source_value& v) {
    if (v.host_variable) {
        throw db2lite_msg::invalid_conversion();
    }
    throw db2lite_msg::incompatible_assignment(column.name);
}

[[noreturn]] void invalid_number_text(const db2lite_column_def& column) {
    throw db2lite_msg::invalid_character_in_cast(db2lite_types::syscat_typename(column.type));
}

[[noreturn]] void datetime_error(db2lite_datetime::outcome outcome) {
    if (outcome == db2lite_datetime::outcome::range) {
        throw db2lite_msg::datetime_out_of_range();
    }
    throw db2lite_msg::datetime_syntax();
}

// The value's text as UTF-8: borrowed when it already is, converted into `scratch` when not.
std::string_view text_of(const db2lite_source_value& v, std::string& scratch) {
    if (v.kind == vk::text || v.kind == vk::number_text) {
        return v.bytes();
    }
    scratch.clear();
    if (!db2lite_utf::append_utf8(v.units(), scratch)) {
        throw db2lite_msg::invalid_text_encoding();
    }
    return scratch;
}

// The value as an exact number; false for kinds that are no number.
bool number_of(const db2lite_column_def& column, const db2lite_source_value& v,
               db2lite_decimal::number& n, std::string& scratch, bool allow_special) {
    switch (v.kind) {
        case vk::integer:
            db2lite_decimal::from_int64(v.integer, n);
            return true;
        case vk::unsigned_integer: {
            char buffer[24];
            auto r = std::to_chars(buffer, buffer + sizeof buffer, v.unsigned_integer);
            db2lite_decimal::parse(
                std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)), n);
            return true;
        }
        case vk::real:
            db2lite_decimal::from_double(v.real, n);
            return true;
        case vk::number_text:
        case vk::text:
        case vk::text16:
            if (!db2lite_decimal::parse(text_of(v, scratch), n, allow_special)) {
                if (v.host_variable) {
                    throw db2lite_msg::invalid_character_value();
                }
                invalid_number_text(column);
            }
            return true;
        default:
            return false;
    }
}

void assign_integer(const db2lite_column_def& column, const db2lite_source_value& v,
                    std::string& scratch, db2lite_cell& out) {
    std::int64_t value = 0;
    switch (v.kind) {
        case vk::integer:
            value = v.integer;
            break;
        case vk::unsigned_integer:
            if (v.unsigned_integer > static_cast<std::uint64_t>(INT64_MAX)) {
                overflow(v);
            }
            value = static_cast<std::int64_t>(v.unsigned_integer);
            break;
        case vk::real: {
            if (!std::isfinite(v.real)) {
                overflow(v);
            }
            const double whole = std::trunc(v.real);
            if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0) {
                overflow(v);
            }
            value = static_cast<std::int64_t>(whole);
            break;
        }
        default: {
            db2lite_decimal::number n;
            if (!number_of(column, v, n, scratch, false)) {
                incompatible(column, v);
            }
            if (!db2lite_decimal::to_int64(n, value)) {
                overflow(v);
            }
        }
    }
    std::int64_t low = INT64_MIN;
    std::int64_t high = INT64_MAX;
    if (column.type.kind == k::smallint) {
        low = -32768;
        high = 32767;
    } else if (column.type.kind == k::integer) {
        low = -2147483648LL;
        high = 2147483647LL;
    }
    if (value < low || value > high) {
        overflow(v);
    }
    out = db2lite_cell::of_integer(value);
}

void assign_floating(const db2lite_column_def& column, const db2lite_source_value& v,
                     std::string& scratch, db2lite_cell& out) {
    double value = 0;
    switch (v.kind) {
        case vk::integer:
            value = static_cast<double>(v.integer);
            break;
        case vk::unsigned_integer:
            value = static_cast<double>(v.unsigned_integer);
            break;
        case vk::real:
            value = v.real;
            break;
        default: {
            db2lite_decimal::number n;
            if (!number_of(column, v, n, scratch, false)) {
                incompatible(column, v);
            }
            value = db2lite_decimal::to_double(n);
        }
    }
    if (!std::isfinite(value)) {
        overflow(v);
    }
    if (column.type.kind == k::real) {
        if (std::fabs(value) > FLT_MAX) {
            overflow(v);
        }
        value = static_cast<double>(static_cast<float>(value));
    }
    out = db2lite_cell::of_real(value);
}

void assign_decimal(const db2lite_column_def& column, const db2lite_source_value& v,
                    std::string& scratch, db2lite_cell& out) {
    db2lite_decimal::number n;
    std::string text_buffer;
    const bool decfloat = column.type.kind == k::decfloat;
    if (v.kind == vk::real && !std::isfinite(v.real)) {
        overflow(v);
    }
    // Text input is read before `scratch` takes the result, so it needs its own buffer.
    std::string& input = v.kind == vk::text16 ? text_buffer : scratch;
    if (!number_of(column, v, n, input, decfloat)) {
        incompatible(column, v);
    }
    const auto fit =
        decfloat ? db2lite_decimal::to_decfloat(n, static_cast<int>(column.type.length), scratch)
                 : db2lite_decimal::to_decimal(n, static_cast<int>(column.type.length),
                                               column.type.scale, scratch);
    if (fit != db2lite_decimal::fit::ok) {
        overflow(v);
    }
    out = db2lite_cell::of_text(scratch);
}

void format_number_text(const db2lite_source_value& v, std::string& scratch) {
    char buffer[40];
    std::to_chars_result r{};
    switch (v.kind) {
        case vk::integer:
            r = std::to_chars(buffer, buffer + sizeof buffer, v.integer);
            break;
        case vk::unsigned_integer:
            r = std::to_chars(buffer, buffer + sizeof buffer, v.unsigned_integer);
            break;
        default:
            r = std::to_chars(buffer, buffer + sizeof buffer, v.real);
            break;
    }
    scratch.assign(buffer, r.ptr);
}

void format_datetime_text(const db2lite_source_value& v, std::string& scratch) {
    switch (v.kind) {
        case vk::date:
            db2lite_datetime::format_date(v.datetime, scratch);
            break;
        case vk::time:
            db2lite_datetime::format_time(v.datetime, scratch);
            break;
        default:
            db2lite_datetime::format_timestamp(v.datetime, 6, scratch);
            break;
    }
}

// Cuts trailing blanks beyond `limit` (DB2 drops them silently); false when other
// characters would be lost.
bool fit_length(std::string& text, std::size_t length, std::size_t limit, char pad) {
    if (length <= limit) {
        return true;
    }
    // `length` and `limit` count the column's units; only trailing pad characters (one byte
    // and one unit each) may go.
    const std::size_t excess = length - limit;
    if (excess > text.size()) {
        return false;
    }
    for (std::size_t i = text.size() - excess; i < text.size(); ++i) {
        if (text[i] != pad) {
            return false;
        }
    }
    text.resize(text.size() - excess);
    return true;
}

void assign_character(const db2lite_column_def& column, const db2lite_source_value& v,
                      std::string& scratch, db2lite_cell& out) {
    std::string_view text;
    switch (v.kind) {
        case vk::text:
            text = v.bytes();
            if (v.host_variable && !db2lite_utf::is_valid_utf8(text)) {
                throw db2lite_msg::invalid_text_encoding();
            }
            break;
        case vk::text16:
            text = text_of(v, scratch);
            break;
        case vk::binary:
            text = v.bytes();
            if (!db2lite_utf::is_valid_utf8(text)) {
                throw db2lite_msg::invalid_text_encoding();
            }
            break;
        case vk::integer:
        case vk::unsigned_integer:
        case vk::real:
            if (column.type.kind == k::xml) {
                incompatible(column, v);
            }
            format_number_text(v, scratch);
            text = scratch;
            break;
        case vk::number_text:
            text = v.bytes();
            break;
        case vk::date:
        case vk::time:
        case vk::timestamp:
            if (!v.host_variable || column.type.kind == k::xml) {
                incompatible(column, v);
            }
            format_datetime_text(v, scratch);
            text = scratch;
            break;
        default:
            incompatible(column, v);
    }
    const db2lite_type& type = column.type;
    if (type.kind == k::xml) {
        out = db2lite_cell::of_text(text);
        return;
    }
    const bool graphic = db2lite_types::is_graphic(type);
    std::size_t length =
        graphic ? (v.kind == vk::text16 ? v.size : db2lite_utf::utf16_length(text)) : text.size();
    const auto limit = static_cast<std::size_t>(type.length);
    if (length > limit) {
        if (text.data() != scratch.data()) {
            scratch.assign(text);
        }
        if (!fit_length(scratch, length, limit, ' ')) {
            too_long(v);
        }
        text = scratch;
        length = limit;
    }
    if (db2lite_types::is_fixed_length(type) && length < limit) {
        if (text.data() != scratch.data()) {
            scratch.assign(text);
        }
        scratch.append(limit - length, ' ');
        text = scratch;
    }
    out = db2lite_cell::of_text(text);
}

void assign_binary(const db2lite_column_def& column, const db2lite_source_value& v,
                   std::string& scratch, db2lite_cell& out) {
    std::string_view bytes;
    switch (v.kind) {
        case vk::binary:
            bytes = v.bytes();
            break;
        case vk::text:
        case vk::text16: {
            if (!v.host_variable && column.type.kind == k::blob) {
                incompatible(column, v);
            }
            std::string converted;
            const std::string_view text = text_of(v, converted);
            if (v.host_variable && v.binary_parameter) {
                // ODBC hands binary parameters given as characters over in hexadecimal.
                if (!db2lite_hex::decode(text, scratch)) {
                    throw db2lite_msg::invalid_character_value();
                }
                bytes = scratch;
            } else if (text.data() == converted.data()) {
                scratch = std::move(converted);
                bytes = scratch;
            } else {
                bytes = text;
            }
            break;
        }
        default:
            incompatible(column, v);
    }
    const db2lite_type& type = column.type;
    const auto limit = static_cast<std::size_t>(type.length);
    const char pad = type.kind == k::binary ? '\0' : ' ';
    if (bytes.size() > limit) {
        if (bytes.data() != scratch.data()) {
            scratch.assign(bytes);
        }
        if (!fit_length(scratch, scratch.size(), limit, pad)) {
            too_long(v);
        }
        bytes = scratch;
    }
    if (db2lite_types::is_fixed_length(type) && bytes.size() < limit) {
        if (bytes.data() != scratch.data()) {
            scratch.assign(bytes);
        }
        scratch.append(limit - scratch.size(), pad);
        bytes = scratch;
    }
    out = db2lite_cell::of_blob(bytes);
}

void assign_datetime(const db2lite_column_def& column, const db2lite_source_value& v,
                     std::string& scratch, db2lite_cell& out) {
    using db2lite_datetime::outcome;
    const db2lite_kind target = column.type.kind;
    db2lite_datetime::value value = v.datetime;
    switch (v.kind) {
        case vk::date:
            if (target == k::time) {
                incompatible(column, v);
            }
            if (!db2lite_datetime::valid_date(value.year, value.month, value.day)) {
                throw db2lite_msg::datetime_out_of_range();
            }
            value.hour = value.minute = value.second = 0;
            value.picoseconds = 0;
            break;
        case vk::time:
            if (target != k::time) {
                incompatible(column, v);
            }
            if (!db2lite_datetime::valid_time(value.hour, value.minute, value.second)) {
                throw db2lite_msg::datetime_out_of_range();
            }
            break;
        case vk::timestamp:
            if (target == k::date && (value.hour != 0 || value.minute != 0 || value.second != 0 ||
                                      value.picoseconds != 0)) {
                throw db2lite_msg::datetime_field_overflow();
            }
            if (target == k::time && value.picoseconds != 0) {
                throw db2lite_msg::datetime_field_overflow();
            }
            if ((target != k::time &&
                 !db2lite_datetime::valid_date(value.year, value.month, value.day)) ||
                !db2lite_datetime::valid_time(value.hour, value.minute, value.second) ||
                (value.hour == 24 && value.picoseconds != 0)) {
                throw db2lite_msg::datetime_out_of_range();
            }
            break;
        case vk::text:
        case vk::text16: {
            std::string converted;
            const std::string_view text = text_of(v, converted);
            outcome result;
            if (target == k::date) {
                result = db2lite_datetime::parse_date(text, value);
                if (result == outcome::syntax) {
                    // A timestamp string with no time of day is a date as well.
                    db2lite_datetime::value stamp;
                    if (db2lite_datetime::parse_timestamp(text, stamp) == outcome::ok &&
                        stamp.hour == 0 && stamp.minute == 0 && stamp.second == 0 &&
                        stamp.picoseconds == 0) {
                        value = stamp;
                        result = outcome::ok;
                    }
                }
            } else if (target == k::time) {
                result = db2lite_datetime::parse_time(text, value);
            } else {
                result = db2lite_datetime::parse_timestamp(text, value);
            }
            if (result != outcome::ok) {
                datetime_error(result);
            }
            break;
        }
        default:
            incompatible(column, v);
    }
    switch (target) {
        case k::date:
            db2lite_datetime::format_date(value, scratch);
            break;
        case k::time:
            db2lite_datetime::format_time(value, scratch);
            break;
        default:
            db2lite_datetime::format_timestamp(value, column.type.scale, scratch);
            break;
    }
    out = db2lite_cell::of_text(scratch);
}

void assign_boolean(const db2lite_column_def& column, const db2lite_source_value& v,
                    db2lite_cell& out) {
    switch (v.kind) {
        case vk::integer:
            out = db2lite_cell::of_integer(v.integer != 0 ? 1 : 0);
            return;
        case vk::unsigned_integer:
            out = db2lite_cell::of_integer(v.unsigned_integer != 0 ? 1 : 0);
            return;
        case vk::real:
            out = db2lite_cell::of_integer(v.real != 0 ? 1 : 0);
            return;
        case vk::text:
        case vk::text16: {
            std::string converted;
            std::string word(text_of(v, converted));
            while (!word.empty() && word.back() == ' ') {
                word.pop_back();
            }
            for (char& c : word) {
                if (c >= 'a' && c <= 'z') {
                    c = static_cast<char>(c - 'a' + 'A');
                }
            }
            if (word == "TRUE" || word == "T" || word == "YES" || word == "Y" || word == "ON" ||
                word == "1") {
                out = db2lite_cell::of_integer(1);
            } else if (word == "FALSE" || word == "F" || word == "NO" || word == "N" ||
                       word == "OFF" || word == "0") {
                out = db2lite_cell::of_integer(0);
            } else {
                invalid_number_text(column);
            }
            return;
        }
        default:
            incompatible(column, v);
    }
}

}  // namespace

void db2lite_assign(const db2lite_table_def& table, const db2lite_column_def& column,
                    const db2lite_source_value& value, std::string& scratch, db2lite_cell& out) {
    if (value.kind == vk::null) {
        if (!column.nullable) {
            throw db2lite_msg::null_into_not_null(
                value.host_variable ? table.column_token(column.colno) : column.name);
        }
        out = db2lite_cell::of_null();
        return;
    }
    if (value.kind == vk::default_keyword) {
        throw db2lite_msg::system_error("DEFAULT reached a value conversion");
    }
    switch (column.type.kind) {
        case k::smallint:
        case k::integer:
        case k::bigint:
            assign_integer(column, value, scratch, out);
            return;
        case k::real:
        case k::double_precision:
            assign_floating(column, value, scratch, out);
            return;
        case k::decimal:
        case k::decfloat:
            assign_decimal(column, value, scratch, out);
            return;
        case k::date:
        case k::time:
        case k::timestamp:
            assign_datetime(column, value, scratch, out);
            return;
        case k::boolean:
            assign_boolean(column, value, out);
            return;
        default:
            break;
    }
    if (db2lite_types::is_binary(column.type)) {
        assign_binary(column, value, scratch, out);
    } else {
        assign_character(column, value, scratch, out);
    }
}
