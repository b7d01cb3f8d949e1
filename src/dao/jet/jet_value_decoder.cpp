#include "dao/jet/jet_value_decoder.h"

#include <algorithm>
#include <cstring>

#include "dao/jet/format/jet_text.h"
#include "dao/jet/jet_field.h"
#include "tk/tk_civil_date.h"

namespace {

template <class T>
T load(const std::uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::uint32_t load_u32(const std::uint8_t* p) {
    return load<std::uint32_t>(p);
}

constexpr std::size_t decimal_size = 17;
constexpr std::size_t guid_size = 16;
constexpr std::uint8_t empty_bytes[1] = {0};
constexpr std::uint8_t calculated_column = 0xC0;
constexpr std::size_t calculated_header = 20;

bool parse_digits(const std::uint8_t*& p, const std::uint8_t* end, std::uint64_t& value) {
    const std::uint8_t* start = p;
    value = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        if (value > (UINT64_MAX - 9) / 10) {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        ++p;
    }
    return p != start;
}

}  // namespace

bool jet_decode_extended_date(const std::uint8_t* bytes, std::size_t size, SYSTEMTIME& out) {
    const std::uint8_t* p = bytes;
    const std::uint8_t* end = bytes + size;
    std::uint64_t days = 0;
    std::uint64_t ticks = 0;
    if (!parse_digits(p, end, days) || p == end || *p != ':') {
        return false;
    }
    ++p;
    if (!parse_digits(p, end, ticks)) {
        return false;
    }
    constexpr std::uint64_t ticks_per_day = 864000000000ULL;
    if (ticks >= ticks_per_day || days > 3652058) {
        return false;
    }
    constexpr std::int64_t days_0001_to_1970 = -tk_days_from_civil(1, 1, 1);
    const tk_civil_date civil =
        tk_civil_from_days(static_cast<std::int64_t>(days) - days_0001_to_1970);
    const std::uint64_t milliseconds = ticks / 10000;
    out = SYSTEMTIME{};
    out.wYear = static_cast<std::uint16_t>(civil.year);
    out.wMonth = static_cast<std::uint16_t>(civil.month);
    out.wDay = static_cast<std::uint16_t>(civil.day);
    out.wHour = static_cast<std::uint16_t>(milliseconds / 3600000);
    out.wMinute = static_cast<std::uint16_t>(milliseconds / 60000 % 60);
    out.wSecond = static_cast<std::uint16_t>(milliseconds / 1000 % 60);
    out.wMilliseconds = static_cast<std::uint16_t>(milliseconds % 1000);
    return true;
}

jet_value_decoder::jet_value_decoder(const jet_page_source& pages, bool jet3,
                                     const jet_code_page& code_page)
    : long_values_(pages), code_page_(code_page), jet3_(jet3) {}

bool jet_value_decoder::decode_long(const jet_field& field, const std::uint8_t* bytes,
                                    std::size_t size, ole_variant& out) {
    if (!long_values_.read(bytes, size, long_bytes_)) {
        out.set_null();
        return false;
    }
    const std::uint8_t* bytes_read = long_bytes_.data();
    std::size_t size_read = long_bytes_.size();
    if ((field.column().extra_flags & calculated_column) != 0 && size_read >= calculated_header) {
        // A calculated memo keeps the same wrapper as the other calculated columns, in its
        // long-value row.
        size_read = std::min<std::size_t>(load_u32(bytes_read + calculated_header - 4),
                                          size_read - calculated_header);
        bytes_read += calculated_header;
    }
    if (field.column().type != jet_column_type::ole) {
        jet_decode_text(bytes_read, size_read, jet3_, code_page_, text_);
        out.attach_wstring(std::u16string_view(text_));
    } else {
        out.attach_binary(size_read, size_read == 0 ? empty_bytes : bytes_read);
    }
    return true;
}

bool jet_value_decoder::decode_calculated_decimal(std::uint8_t type, const std::uint8_t* bytes,
                                                  ole_variant& out) {
    // Numeric results of an expression are kept as an Automation DECIMAL, whatever type
    // the column declares.
    DECIMAL value{};
    std::memcpy(&value, bytes, sizeof value);
    value.wReserved = 0;
    if (value.scale > DECIMAL_MAX_SCALE) {
        out.set_null();
        return false;
    }
    if (type == jet_column_type::numeric) {
        out = ole_variant(value);
        return true;
    }
    double number =
        static_cast<double>(value.Hi32) * 18446744073709551616.0 + static_cast<double>(value.Lo64);
    for (int i = 0; i < value.scale; ++i) {
        number /= 10;
    }
    out = ole_variant((value.sign & DECIMAL_NEG) != 0 ? -number : number);
    return true;
}

bool jet_value_decoder::decode(const jet_field& field, const std::uint8_t* bytes, std::size_t size,
                               bool is_null, ole_variant& out) {
    const std::uint8_t type = field.column().type;
    const bool calculated = (field.column().extra_flags & calculated_column) != 0;
    // A calculated text without a length keeps its result as a long value, like a Memo.
    const bool long_value =
        type == jet_column_type::memo || type == jet_column_type::ole ||
        (calculated && type == jet_column_type::text && field.column().length == 0);
    if (calculated && !is_null && !long_value) {
        // A calculated column (Access 2010 and later) wraps its result: 16 bytes, the
        // result's length, then the result stored as its type stores it.
        if (size < calculated_header) {
            out.set_null();
            return false;
        }
        const std::size_t length = load_u32(bytes + calculated_header - 4);
        bytes += calculated_header;
        size = std::min(length, size - calculated_header);
        if (size == 0) {
            // An expression whose result is NULL stores no bytes.
            out.set_null();
            return true;
        }
        const std::u16string* result_type = field.property(u"ResultType");
        if (result_type != nullptr && *result_type == u"5" && size == 8 &&
            type != jet_column_type::currency) {
            // A Currency result in a column of another number type.
            out = ole_variant(static_cast<double>(load<std::int64_t>(bytes)) / 10000.0);
            return true;
        }
        if (size == sizeof(DECIMAL) && type != jet_column_type::text) {
            return decode_calculated_decimal(type, bytes, out);
        }
        if (type == jet_column_type::numeric && (size == 4 || size == 8)) {
            out = size == 4 ? ole_variant(static_cast<double>(load<float>(bytes)))
                            : ole_variant(load<double>(bytes));
            return true;
        }
        // A Yes/No result is kept in one byte (-1 for True) even in a number column:
        // widen it with its sign.
        const std::size_t width = type == jet_column_type::integer        ? 2
                                  : type == jet_column_type::long_integer ? 4
                                  : type == jet_column_type::big_int      ? 8
                                                                          : 0;
        if (size > 0 && size < width) {
            const std::uint8_t fill = (bytes[size - 1] & 0x80) != 0 ? 0xFF : 0x00;
            std::memset(widened_, fill, sizeof widened_);
            std::memcpy(widened_, bytes, size);
            bytes = widened_;
            size = width;
        }
    }
    if (type == jet_column_type::boolean) {
        out = ole_variant(!is_null);
        return true;
    }
    if (is_null) {
        out.set_null();
        return true;
    }
    // A fixed-size value shorter than its type is damage, not a value.
    auto needs = [&](std::size_t bytes_needed) {
        if (size >= bytes_needed) {
            return true;
        }
        out.set_null();
        return false;
    };
    switch (type) {
        case jet_column_type::byte:
            if (!needs(1))
                return false;
            out = ole_variant(static_cast<unsigned char>(bytes[0]));
            return true;
        case jet_column_type::integer:
            if (!needs(2))
                return false;
            out = ole_variant(load<std::int16_t>(bytes));
            return true;
        case jet_column_type::long_integer:
            if (!needs(4))
                return false;
            out = ole_variant(static_cast<int>(load<std::int32_t>(bytes)));
            return true;
        case jet_column_type::currency:
            if (!needs(8))
                return false;
            out = ole_variant(CY{load<std::int64_t>(bytes)});
            return true;
        case jet_column_type::single:
            if (!needs(4))
                return false;
            out = ole_variant(load<float>(bytes));
            return true;
        case jet_column_type::double_float:
            if (!needs(8))
                return false;
            out = ole_variant(load<double>(bytes));
            return true;
        case jet_column_type::date_time:
            if (!needs(8))
                return false;
            out = ole_variant::from_date_number(load<double>(bytes));
            return true;
        case jet_column_type::big_int:
            if (!needs(8))
                return false;
            out = ole_variant(static_cast<long long>(load<std::int64_t>(bytes)));
            return true;
        case jet_column_type::numeric: {
            if (!needs(decimal_size))
                return false;
            DECIMAL value{};
            value.sign = bytes[0] != 0 ? DECIMAL_NEG : 0;
            value.scale = field.scale();
            // Four little-endian words, the most significant first; 28 digits leave the
            // top word zero.
            if (load_u32(bytes + 1) != 0 || value.scale > DECIMAL_MAX_SCALE) {
                out.set_null();
                return false;
            }
            value.Hi32 = load_u32(bytes + 5);
            value.Lo64 =
                (static_cast<std::uint64_t>(load_u32(bytes + 9)) << 32) | load_u32(bytes + 13);
            out = ole_variant(value);
            return true;
        }
        case jet_column_type::guid:
            if (!needs(guid_size))
                return false;
            out.attach_binary(guid_size, bytes);
            return true;
        case jet_column_type::binary:
            out.attach_binary(size, size == 0 ? empty_bytes : bytes);
            return true;
        case jet_column_type::text:
            if (long_value) {
                return decode_long(field, bytes, size, out);
            }
            jet_decode_text(bytes, size, jet3_, code_page_, text_);
            out.attach_wstring(std::u16string_view(text_));
            return true;
        case jet_column_type::memo:
        case jet_column_type::ole:
            return decode_long(field, bytes, size, out);
        case jet_column_type::date_time_extended: {
            SYSTEMTIME calendar{};
            if (!jet_decode_extended_date(bytes, size, calendar)) {
                out.set_null();
                return false;
            }
            out = ole_variant(calendar);
            return true;
        }
        case jet_column_type::complex:
            // Complex columns hold only a key into hidden tables; they are described but
            // their values are not read.
            out.set_null();
            return true;
        default:
            // A type this engine does not know (one of a later Access): its stored bytes
            // are kept as they are, in a binary column, rather than lost.
            out.attach_binary(size, size == 0 ? empty_bytes : bytes);
            return true;
    }
}
