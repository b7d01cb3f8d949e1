#include "db2/rows/db2_value_numbers.h"

#include <locale.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "ole/ole_code_page.h"
#include "ole/ole_number_text.h"

namespace {

constexpr double two_to_63 = 9223372036854775808.0;

bool truncate_double(double value, std::int64_t& out) {
    const double truncated = std::trunc(value);
    // NaN fails both comparisons.
    if (!(truncated >= -two_to_63 && truncated < two_to_63)) {
        return false;
    }
    out = static_cast<std::int64_t>(truncated);
    return true;
}

bool decimal_to_integer(const DECIMAL& value, std::int64_t& out) {
    unsigned __int128 magnitude = (static_cast<unsigned __int128>(value.Hi32) << 64) |
                                  static_cast<unsigned __int128>(value.Lo64);
    for (int i = 0; i < value.scale; ++i) {
        magnitude /= 10;
    }
    const bool negative = (value.sign & DECIMAL_NEG) != 0;
    const unsigned __int128 limit =
        static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) +
        (negative ? 1 : 0);
    if (magnitude > limit) {
        return false;
    }
    out = negative ? static_cast<std::int64_t>(-static_cast<__int128>(magnitude))
                   : static_cast<std::int64_t>(magnitude);
    return true;
}

// A text that is wholly a number (blanks around it allowed), in the classic locale.
bool text_to_double(const std::u16string& text, double& out) {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string narrow = ole_narrow(text);
    const char* begin = narrow.c_str();
    while (*begin == ' ') {
        ++begin;
    }
    if (*begin == '\0') {
        return false;
    }
    char* end = nullptr;
    const double value = strtod_l(begin, &end, classic);
    while (*end == ' ') {
        ++end;
    }
    if (end == begin || *end != '\0' || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

bool text_to_integer(const std::u16string& text, std::int64_t& out) {
    DECIMAL number{};
    return ole_decimal_from_string(text, number) && decimal_to_integer(number, out);
}

}  // namespace

bool db2_integer_value(const ole_variant& value, std::int64_t& out) {
    switch (value.vartype()) {
        case VT_I1:
            out = value.get_i1();
            return true;
        case VT_UI1:
            out = value.get_ui1();
            return true;
        case VT_I2:
            out = value.get_i2();
            return true;
        case VT_UI2:
            out = value.get_ui2();
            return true;
        case VT_I4:
        case VT_INT:
            out = value.get_i4();
            return true;
        case VT_UI4:
        case VT_UINT:
            out = value.get_ui4();
            return true;
        case VT_I8:
            out = value.get_i8();
            return true;
        case VT_UI8:
            if (value.get_ui8() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return false;
            }
            out = static_cast<std::int64_t>(value.get_ui8());
            return true;
        case VT_BOOL:
            out = value.get_bool();
            return true;
        case VT_R4:
            return truncate_double(value.get_r4(), out);
        case VT_R8:
            return truncate_double(value.get_r8(), out);
        case VT_CY:
            out = value.get_cy().int64 / 10000;
            return true;
        case VT_DECIMAL:
            return decimal_to_integer(value.get_decimal(), out);
        case VT_BSTR:
            return text_to_integer(value.get_wstring(), out);
        default:
            return false;
    }
}

bool db2_double_value(const ole_variant& value, double& out) {
    switch (value.vartype()) {
        case VT_R4:
            out = value.get_r4();
            return true;
        case VT_R8:
            out = value.get_r8();
            return true;
        case VT_CY:
            out = ole_cy_to_double(value.get_cy());
            return true;
        case VT_DECIMAL:
            return ole_decimal_to_double(value.get_decimal(), out);
        case VT_BSTR:
            return text_to_double(value.get_wstring(), out);
        default: {
            std::int64_t integer = 0;
            if (!db2_integer_value(value, integer)) {
                return false;
            }
            out = static_cast<double>(integer);
            return true;
        }
    }
}

std::size_t db2_number_text(const ole_variant& value, char* out) {
    switch (value.vartype()) {
        case VT_CY:
            return ole_cy_format(value.get_cy(), out);
        case VT_DECIMAL:
            return ole_decimal_format(value.get_decimal(), out);
        case VT_R4:
        case VT_R8: {
            const double number = value.vartype() == VT_R4 ? value.get_r4() : value.get_r8();
            if (!std::isfinite(number)) {
                return 0;
            }
            const int length = std::snprintf(out, db2_number_text_capacity, "%.17g", number);
            return length > 0 ? static_cast<std::size_t>(length) : 0;
        }
        default: {
            std::int64_t integer = 0;
            if (value.vartype() == VT_BSTR || !db2_integer_value(value, integer)) {
                return 0;
            }
            const int length = std::snprintf(out, db2_number_text_capacity, "%" PRId64, integer);
            return length > 0 ? static_cast<std::size_t>(length) : 0;
        }
    }
}
