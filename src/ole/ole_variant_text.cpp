// The value's text forms: how each type prints, and how a text becomes a value of a type.
#include "ole/ole_variant.h"

#include <locale.h>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "ole/ole_code_page.h"
#include "ole/ole_date.h"
#include "ole/ole_number_text.h"
#include "ole/ole_text_compare.h"
#include "ole/ole_type_exception.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

// Longest binary value printed in full by to_string; longer ones are cut in the text only.
constexpr std::size_t kMaxPrintedBytes = 0x50000;

// atoi as the C library does it, clamped to the 32-bit range.
std::int32_t text_to_int(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// atof in the classic locale, whatever the process locale says about numbers.
double text_to_double(const char* text) {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, nullptr, classic);
}

std::string commas_to_points(const std::string& text) {
    std::string copy(text);
    for (char& c : copy) {
        if (c == ',') {
            c = '.';
        }
    }
    return copy;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

ole_variant bytes_from_hex(const std::string& text) {
    if (text.empty()) {
        TK_TRACE(1, "Empty BLOB");
        return ole_variant();
    }
    if (text.size() % 2 != 0) {
        TK_TRACE(2, "Incorrect BLOB (size is odd)");
        return ole_variant();
    }
    TK_TRACE(1, "Got BLOB size: %d", static_cast<int>(text.size()));
    std::size_t start = 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        start = 2;
    }
    ole_byte_array bytes;
    bytes.reserve((text.size() - start) / 2);
    for (std::size_t i = start; i + 1 < text.size(); i += 2) {
        const int high = hex_digit(text[i]);
        const int low = hex_digit(text[i + 1]);
        // A pair that is not hexadecimal reads as much of it as sscanf("%02X") would.
        int byte = 0;
        if (high >= 0) {
            byte = low >= 0 ? high * 16 + low : high;
        }
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return ole_variant(bytes);
}

ole_variant bool_from_text(const std::string& text) {
    const std::u16string wide = ole_widen(text);
    if (ole_equal_ignore_case(wide, u"yes") || ole_equal_ignore_case(wide, u"true")) {
        return ole_variant(true);
    }
    if (ole_equal_ignore_case(wide, u"no") || ole_equal_ignore_case(wide, u"false")) {
        return ole_variant(false);
    }
    return ole_variant(text_to_int(text.c_str()) != 0);
}

// printf's texts without printf's cost: to_chars writes the same digits ("%d", "%u",
// "%.6e", "%.15e" in the classic locale).
template <class Number>
std::size_t write_integer(char* out, std::size_t capacity, Number value) {
    const auto result = std::to_chars(out, out + capacity, value);
    return static_cast<std::size_t>(result.ptr - out);
}

std::size_t write_scientific(char* out, std::size_t capacity, double value, int precision) {
    const auto result =
        std::to_chars(out, out + capacity, value, std::chars_format::scientific, precision);
    return result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - out) : 0;
}

}  // namespace

std::size_t ole_variant::format_scalar(char* out, std::size_t capacity) const {
    switch (vt_) {
        case VT_I2:
            return write_integer(out, capacity, static_cast<int>(scalar_.i2));
        case VT_I1:
            return write_integer(out, capacity, static_cast<int>(scalar_.i1));
        case VT_I4:
        case VT_INT:
            return write_integer(out, capacity, scalar_.i4);
        case VT_UI1:
            return write_integer(out, capacity, static_cast<unsigned>(scalar_.ui1));
        case VT_UI2:
            return write_integer(out, capacity, static_cast<unsigned>(scalar_.ui2));
        case VT_UI4:
        case VT_UINT:
            return write_integer(out, capacity, scalar_.ui4);
        case VT_I8:
            return write_integer(out, capacity, i8_);
        case VT_UI8:
            return write_integer(out, capacity, ui8_);
        case VT_R4:
            return write_scientific(out, capacity, static_cast<double>(scalar_.r4), 6);
        case VT_R8:
            return write_scientific(out, capacity, scalar_.r8, 15);
        case VT_BOOL:
            TK_TRACE(1, "to_string - bool: %d", static_cast<int>(scalar_.boolean));
            out[0] = scalar_.boolean == VARIANT_TRUE ? '1' : '0';
            return 1;
        case VT_CY:
            TK_TRACE(1, "Converting VT_CY");
            return ole_cy_format(scalar_.cy, out);
        case VT_DECIMAL:
            TK_TRACE(1, "Converting VT_DECIMAL");
            return ole_decimal_format(scalar_.decimal, out);
        case VT_DATE:
            TK_TRACE(1, "Converting VT_DATE");
            return ole_date(calendar_).format(out);
        default:
            return 0;
    }
}

std::string ole_variant::format_array() const {
    TK_TRACE(1, "Converting VT_ARRAY");
    if (array_.empty()) {
        return std::string();
    }
    static const char digits[] = "0123456789ABCDEF";
    const std::size_t count = std::min(array_.size(), kMaxPrintedBytes);
    std::string text;
    text.resize(2 + count * 2);
    text[0] = '0';
    text[1] = 'x';
    for (std::size_t i = 0; i < count; ++i) {
        text[2 + i * 2] = digits[array_[i] >> 4];
        text[3 + i * 2] = digits[array_[i] & 0x0F];
    }
    return text;
}

std::string ole_variant::to_string() const {
    TK_TRACE(1, "ole_variant::to_string (vt=%08X)", static_cast<unsigned>(vt_));
    if (vt_ == VT_BSTR) {
        return ole_narrow(string_);
    }
    if (vt_ == VT_UI1_ARRAY) {
        return format_array();
    }
    char buffer[64];
    const std::size_t length = format_scalar(buffer, sizeof buffer);
    return std::string(buffer, length);
}

std::u16string ole_variant::to_wstring() const {
    std::u16string text;
    to_wstring_into(text);
    return text;
}

void ole_variant::to_wstring_into(std::u16string& out) const {
    if (vt_ == VT_BSTR) {
        const auto zero = string_.find(u'\0');
        out.assign(string_, 0, zero);
        return;
    }
    if (vt_ == VT_UI1_ARRAY) {
        const std::string text = format_array();
        out.resize(text.size());
        std::copy(text.begin(), text.end(), out.begin());
        return;
    }
    TK_TRACE(1, "ole_variant::to_string (vt=%08X)", static_cast<unsigned>(vt_));
    char buffer[64];
    const std::size_t length = format_scalar(buffer, sizeof buffer);
    // Every scalar text is ASCII, so widening is a copy of the code units. (assign from a
    // char range would build a temporary string first.)
    out.resize(length);
    std::copy(buffer, buffer + length, out.begin());
}

// ---- conversions from text ----------------------------------------------------------

ole_variant ole_variant::from_string(const std::string& text, VARTYPE type) {
    TK_TRACE(1, "ole_variant::from_string('%s', 0x%08X)", text.c_str(),
             static_cast<unsigned>(type));
    if (text.empty() && type != VT_BSTR) {
        return ole_variant();
    }
    switch (type) {
        case VT_I2:
            return ole_variant(static_cast<short>(text_to_int(text.c_str())));
        case VT_I4:
            return ole_variant(text_to_int(text.c_str()));
        case VT_I1:
            return ole_variant(static_cast<signed char>(text_to_int(text.c_str())));
        case VT_UI1:
            return ole_variant(static_cast<unsigned char>(text_to_int(text.c_str())));
        case VT_UI2:
            return ole_variant(static_cast<unsigned short>(text_to_int(text.c_str())));
        case VT_UI4: {
            unsigned int value = 0;
            if (std::sscanf(text.c_str(), "%u", &value) != 1) {
                value = 0;
            }
            return ole_variant(value);
        }
        case VT_I8:
            return ole_variant(static_cast<long long>(std::strtoll(text.c_str(), nullptr, 10)));
        case VT_UI8: {
            unsigned long long value = 0;
            if (std::sscanf(text.c_str(), "%llu", &value) != 1) {
                value = 0;
            }
            return ole_variant(value);
        }
        case VT_R4:
            return ole_variant(static_cast<float>(text_to_double(commas_to_points(text).c_str())));
        case VT_R8:
            return ole_variant(text_to_double(commas_to_points(text).c_str()));
        case VT_CY: {
            TK_TRACE(1, "GOT VT_CY");
            CY value{};
            if (!ole_cy_from_string(ole_widen(commas_to_points(text)), value)) {
                TK_TRACE(3, "VarCyFromStr failed: %08X", 0x80020005u);
                return ole_variant();
            }
            return ole_variant(value);
        }
        case VT_DECIMAL: {
            TK_TRACE(1, "GOT VT_DECIMAL");
            DECIMAL value{};
            if (!ole_decimal_from_string(ole_widen(commas_to_points(text)), value)) {
                TK_TRACE(3, "VarDecFromStr failed: %08X", 0x80020005u);
                return ole_variant();
            }
            return ole_variant(value);
        }
        case VT_DATE: {
            TK_TRACE(1, "GOT VT_DATE");
            const ole_date date(text);
            if (!date.is_valid()) {
                return ole_variant();
            }
            return ole_variant(date.calendar());
        }
        case VT_BOOL:
            return bool_from_text(text);
        case VT_BLOB:
        case VT_UI1_ARRAY:
            return bytes_from_hex(text);
        default:
            break;
    }
    // The general type change from a string.
    ole_variant value(text);
    switch (type) {
        case VT_BSTR:
            break;
        case VT_EMPTY:
            value.clear();
            break;
        case VT_INT:
        case VT_UINT: {
            DECIMAL number{};
            std::int32_t result = 0;
            if (!ole_decimal_from_string(value.string_, number) ||
                !ole_decimal_to_long(number, result) || (type == VT_UINT && result < 0)) {
                throw ole_type_exception();
            }
            value.reset_for(type);
            value.scalar_.i4 = result;
            break;
        }
        default:
            throw ole_type_exception();
    }
    TK_TRACE(1, "VariantChangeType succeeded");
    return value;
}

ole_variant ole_variant::from_wstring(const std::u16string& text, VARTYPE type) {
    TK_TRACE(1, "ole_variant::from_wstring");
    if (type == VT_BSTR) {
        ole_variant value;
        value.vt_ = VT_BSTR;
        value.string_.assign(text, 0, text.find(u'\0'));
        return value;
    }
    TK_TRACE(1, "=== RIGHT BEFORE W2A_EX ===");
    return from_string(ole_narrow(text), type);
}
