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

constexpr const char* kSource = "ole_var";
// Longest binary value printed in full by to_string; longer ones are cut in the text only.
constexpr std::size_t kMaxPrintedBytes = 0x50000;

std::int32_t checked_long(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        // A 64-bit value written into a 32-bit column would change silently: refuse it.
        throw tk_exception("The value " + std::to_string(value) + " does not fit a 32-bit integer",
                           tk_exception::level_error);
    }
    return static_cast<std::int32_t>(value);
}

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

}  // namespace

// ---- construction -------------------------------------------------------------------

ole_variant::ole_variant() noexcept = default;

ole_variant::ole_variant(const SYSTEMTIME& value) {
    TK_TRACE(1, "Construct ole_variant from SYSTEMTIME");
    set_date(value);
}

ole_variant::ole_variant(const CY& value) : vt_(VT_CY) {
    TK_TRACE(1, "Construct ole_variant from CY");
    scalar_.cy = value;
}

ole_variant::ole_variant(const DECIMAL& value) : vt_(VT_DECIMAL) {
    TK_TRACE(1, "Construct ole_variant from DECIMAL");
    scalar_.decimal = value;
}

ole_variant::ole_variant(const char16_t* value) : vt_(VT_BSTR) {
    TK_TRACE(1, "Construct ole_variant from BSTR");
    if (value != nullptr) {
        string_.assign(value);
    }
}

ole_variant::ole_variant(bool value) : vt_(VT_BOOL) {
    TK_TRACE(1, "ole_variant::ctor from bool (%d)", value ? 1 : 0);
    scalar_.boolean = value ? VARIANT_TRUE : VARIANT_FALSE;
}

ole_variant::ole_variant(char value) : vt_(VT_I1) {
    TK_TRACE(1, "ole_variant::ctor from char(%d)",
             static_cast<int>(static_cast<signed char>(value)));
    scalar_.i1 = static_cast<std::int8_t>(value);
}

ole_variant::ole_variant(signed char value) : vt_(VT_I1) {
    TK_TRACE(1, "ole_variant::ctor from char(%d)", static_cast<int>(value));
    scalar_.i1 = value;
}

ole_variant::ole_variant(unsigned char value) : vt_(VT_UI1) {
    TK_TRACE(1, "ole_variant::ctor from byte(%d)", static_cast<int>(value));
    scalar_.ui1 = value;
}

ole_variant::ole_variant(short value) : vt_(VT_I2) {
    TK_TRACE(1, "ole_variant::ctor from short(%d)", static_cast<int>(value));
    scalar_.i2 = value;
}

ole_variant::ole_variant(unsigned short value) : vt_(VT_UI2) {
    TK_TRACE(1, "ole_variant::ctor from ushort(%d)", static_cast<int>(value));
    scalar_.ui2 = value;
}

ole_variant::ole_variant(int value) : vt_(VT_I4) {
    TK_TRACE(1, "ole_variant::ctor from int(%d)", value);
    scalar_.i4 = value;
}

ole_variant::ole_variant(unsigned int value) : vt_(VT_UI4) {
    TK_TRACE(1, "ole_variant::ctor from uint(%u)", value);
    scalar_.ui4 = value;
}

ole_variant::ole_variant(long value) : ole_variant(static_cast<long long>(value)) {}

ole_variant::ole_variant(unsigned long value)
    : ole_variant(static_cast<unsigned long long>(value)) {}

ole_variant::ole_variant(long long value) : i8_(value), vt_(VT_I8) {
    TK_TRACE(1, "ole_variant::ctor(hyper, %lld)", value);
}

ole_variant::ole_variant(unsigned long long value) : ui8_(value), vt_(VT_UI8) {
    TK_TRACE(1, "ole_variant::ctor(uhyper, %llu)", value);
}

ole_variant::ole_variant(float value) : vt_(VT_R4) {
    TK_TRACE(1, "ole_variant::ctor from float(%f)", static_cast<double>(value));
    scalar_.r4 = value;
}

ole_variant::ole_variant(double value) : vt_(VT_R8) {
    TK_TRACE(1, "ole_variant::ctor from double(%e)", value);
    scalar_.r8 = value;
}

ole_variant::ole_variant(const char* value)
    : ole_variant(std::string(value != nullptr ? value : "")) {}

ole_variant::ole_variant(const std::string& value) {
    TK_TRACE(1, "ole_variant::ctor from string(%s)", value.c_str());
    attach_string(value);
}

ole_variant::ole_variant(const std::u16string& value) {
    TK_WTRACE(1, u"ole_variant::ctor from wstring(%s)", value.c_str());
    attach_wstring(value);
}

ole_variant::ole_variant(std::size_t count, const std::uint8_t* bytes) {
    attach_binary(count, bytes);
}

ole_variant::ole_variant(const ole_byte_array& bytes) {
    attach_binary(bytes);
}

ole_variant ole_variant::null_value() noexcept {
    ole_variant value;
    value.vt_ = VT_NULL;
    return value;
}

ole_variant ole_variant::from_date_number(double date_number) {
    SYSTEMTIME calendar{};
    if (!ole_date_number_to_systemtime(date_number, calendar)) {
        TK_TRACE(2, "Failed to convert VARIANT->SYSTEMTIME");
        return ole_variant();
    }
    ole_variant value;
    value.vt_ = VT_DATE;
    value.calendar_ = calendar;
    value.scalar_.date = date_number;
    return value;
}

void ole_variant::set_date(const SYSTEMTIME& value) {
    vt_ = VT_DATE;
    calendar_ = value;
    double date_number = 0;
    if (!ole_systemtime_to_date_number(value, date_number)) {
        TK_TRACE(2, "Failed to convert SYSTEMTIME->VARIANT");
        date_number = 0;
    }
    scalar_.date = date_number;
}

// ---- copies -------------------------------------------------------------------------

void ole_variant::copy_from(const ole_variant& other) {
    switch (other.vt_) {
        case VT_DATE:
            TK_TRACE(1, "Special processing for VT_DATE");
            break;
        case VT_I8:
        case VT_UI8:
            TK_TRACE(1, "Special processing for VT_(U)I8 type");
            break;
        case VT_BSTR:
            string_.assign(other.string_);
            break;
        case VT_UI1_ARRAY:
        case VT_SAFEARRAY:
            TK_TRACE(1, "Special processing for VT_SAFEARRAY");
            try {
                array_.assign(other.array_.begin(), other.array_.end());
                vt_ = VT_UI1_ARRAY;
            } catch (const std::bad_alloc&) {
                array_.clear();
                vt_ = VT_ERROR;
            }
            return;
        default:
            break;
    }
    vt_ = other.vt_;
    scalar_ = other.scalar_;
    i8_ = other.i8_;
    ui8_ = other.ui8_;
    calendar_ = other.calendar_;
}

ole_variant::ole_variant(const ole_variant& other) {
    TK_TRACE(1, "ole_variant::copy ctor");
    copy_from(other);
}

ole_variant::ole_variant(ole_variant&& other) noexcept
    : i8_(other.i8_),
      ui8_(other.ui8_),
      calendar_(other.calendar_),
      vt_(other.vt_),
      scalar_(other.scalar_),
      string_(std::move(other.string_)),
      array_(std::move(other.array_)) {
    other.vt_ = VT_EMPTY;
}

ole_variant& ole_variant::operator=(const ole_variant& other) {
    if (this == &other) {
        return *this;
    }
    if (other.vt_ == VT_DATE) {
        TK_TRACE(1, "%04d-%02d-%02d %02d:%02d:%02d", other.calendar_.wYear, other.calendar_.wMonth,
                 other.calendar_.wDay, other.calendar_.wHour, other.calendar_.wMinute,
                 other.calendar_.wSecond);
    }
    reset_for(VT_EMPTY);
    copy_from(other);
    return *this;
}

ole_variant& ole_variant::operator=(ole_variant&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    i8_ = other.i8_;
    ui8_ = other.ui8_;
    calendar_ = other.calendar_;
    vt_ = other.vt_;
    scalar_ = other.scalar_;
    // Take the other's buffer only when it holds the value; otherwise keep ours (and its
    // capacity) for the next string or array this value receives.
    if (other.vt_ == VT_BSTR) {
        string_.swap(other.string_);
    } else {
        string_.clear();
    }
    if (other.vt_ == VT_UI1_ARRAY || other.vt_ == VT_SAFEARRAY) {
        array_.swap(other.array_);
        vt_ = VT_UI1_ARRAY;
    } else {
        array_.clear();
    }
    other.reset_for(VT_EMPTY);
    return *this;
}

ole_variant::~ole_variant() = default;

void ole_variant::reset_for(VARTYPE type) noexcept {
    vt_ = type;
    scalar_ = scalar_slot{};
    i8_ = 0;
    ui8_ = 0;
    calendar_ = SYSTEMTIME{};
    string_.clear();
    array_.clear();
}

void ole_variant::clear() noexcept {
    reset_for(VT_EMPTY);
}

void ole_variant::set_null() noexcept {
    reset_for(VT_NULL);
}

// ---- accessors ----------------------------------------------------------------------

void ole_variant::get_systemtime(SYSTEMTIME& out) const noexcept {
    out = vt_ == VT_DATE ? calendar_ : SYSTEMTIME{};
}

std::size_t ole_variant::get_bytes(const std::uint8_t*& bytes) const {
    TK_TRACE(1, "ole_variant::get_bytes(%d)", static_cast<int>(vt_));
    bytes = nullptr;
    if (vt_ == VT_EMPTY || vt_ == VT_NULL) {
        return 0;
    }
    if (vt_ != VT_UI1_ARRAY) {
        throw tk_mail_assertion(kSource, __LINE__);
    }
    bytes = array_.data();
    return get_safe_array_size(array_);
}

std::uint32_t get_safe_array_size(const ole_byte_array& array) {
    TK_TRACE(1, "get_safe_array_size");
    TK_TRACE(1, "lower=%d, upper=%d", 0, static_cast<int>(array.size()) - 1);
    return static_cast<std::uint32_t>(array.size());
}

// ---- conversions to numbers ---------------------------------------------------------

double ole_variant::to_double() const {
    TK_TRACE(1, "ole_variant::to_double(%08X)", static_cast<unsigned>(vt_));
    switch (vt_) {
        case VT_EMPTY:
        case VT_NULL:
            return 0.0;
        case VT_I2:
            return scalar_.i2;
        case VT_BOOL:
            return scalar_.boolean;
        case VT_I4:
        case VT_INT:
            return scalar_.i4;
        case VT_R4:
            return scalar_.r4;
        case VT_R8:
            return scalar_.r8;
        case VT_CY: {
            const double result = ole_cy_to_double(scalar_.cy);
            TK_TRACE(1, "from CURRECY: res=%lg, hr=%08X", result, 0u);
            return result;
        }
        case VT_DECIMAL: {
            double result = 0.0;
            const bool converted = ole_decimal_to_double(scalar_.decimal, result);
            TK_TRACE(1, "from DECIMAL: res=%lg, hr=%08X", result, converted ? 0u : 0x8002000Au);
            return converted ? result : 0.0;
        }
        case VT_I1:
            return scalar_.i1;
        case VT_UI1:
            return scalar_.ui1;
        case VT_UI2:
            return scalar_.ui2;
        case VT_UI4:
        case VT_UINT:
            return scalar_.ui4;
        // The whole 64-bit value: the low 32 bits alone would be a wrong number.
        case VT_I8:
            return static_cast<double>(i8_);
        case VT_UI8:
            return static_cast<double>(ui8_);
        default:
            throw tk_mail_assertion(kSource, __LINE__);
    }
}

std::int32_t ole_variant::to_long() const {
    TK_TRACE(1, "ole_variant::to_long(vt=%08X)", static_cast<unsigned>(vt_));
    switch (vt_) {
        case VT_EMPTY:
        case VT_NULL:
            return 0;
        case VT_I2:
            return scalar_.i2;
        case VT_BOOL:
            return scalar_.boolean;
        case VT_I1:
            return scalar_.i1;
        case VT_I4:
        case VT_INT:
            return scalar_.i4;
        case VT_UI4:
        case VT_UINT:
            return checked_long(scalar_.ui4);
        case VT_UI1:
            return scalar_.ui1;
        case VT_UI2:
            return scalar_.ui2;
        case VT_R4:
        case VT_R8: {
            const double value = vt_ == VT_R4 ? scalar_.r4 : scalar_.r8;
            const double truncated = std::trunc(value);
            // Outside the 32-bit range (NaN included) the conversion has no value to give.
            if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0)) {
                throw tk_exception(
                    "The value " + std::to_string(value) + " does not fit a 32-bit integer",
                    tk_exception::level_error);
            }
            return static_cast<std::int32_t>(truncated);
        }
        case VT_DECIMAL: {
            std::int32_t result = 0;
            const bool converted = ole_decimal_to_long(scalar_.decimal, result);
            TK_TRACE(1, "from DECIMAL, hr=%08X", converted ? 0u : 0x8002000Au);
            if (!converted) {
                throw tk_exception("The value " + ole_decimal_to_string(scalar_.decimal) +
                                       " does not fit a 32-bit integer",
                                   tk_exception::level_error);
            }
            return result;
        }
        case VT_CY: {
            // Merge mode lets a currency column into an integer one: round half to even,
            // as the platform's currency-to-integer conversion does, and refuse what does
            // not fit.
            const std::int64_t units = scalar_.cy.int64 / 10000;
            const std::int64_t rest = scalar_.cy.int64 % 10000;
            std::int64_t rounded = units;
            if (rest > 5000 || (rest == 5000 && (units & 1) != 0)) {
                ++rounded;
            } else if (rest < -5000 || (rest == -5000 && (units & 1) != 0)) {
                --rounded;
            }
            return checked_long(rounded);
        }
        case VT_I8:
            return checked_long(i8_);
        case VT_UI8:
            if (ui8_ > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return checked_long(std::numeric_limits<std::int64_t>::max());
            }
            return checked_long(static_cast<std::int64_t>(ui8_));
        default:
            throw tk_mail_assertion(kSource, __LINE__);
    }
}

// ---- conversions to text ------------------------------------------------------------

namespace {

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

// ---- attaching strings and arrays ---------------------------------------------------

void ole_variant::attach_string(const std::string& text) {
    TK_TRACE(1, "ole_variant::attach_string('%s')", text.c_str());
    TK_TRACE(1, "=== RIGHT BEFORE A2W_EX ===");
    if (vt_ != VT_BSTR) {
        reset_for(VT_BSTR);
    }
    string_ = ole_widen(text);
}

void ole_variant::attach_wstring(const std::u16string& text) {
    attach_wstring(std::u16string_view(text));
}

void ole_variant::attach_wstring(std::u16string_view text) {
    TK_WTRACE(1, u"ole_variant::attach_wstring('%s')", std::u16string(text).c_str());
    TK_TRACE(1, "=== RIGHT BEFORE SysAllocStringLen ===");
    if (vt_ != VT_BSTR) {
        reset_for(VT_BSTR);
    }
    string_.assign(text);
}

void ole_variant::allocate_safe_array(std::size_t count) {
    TK_TRACE(1, "ole_variant::allocate_safe_array (size=%d)", static_cast<int>(count));
    if (vt_ == VT_UI1_ARRAY) {
        TK_TRACE(1, "Redimension array");
        array_.resize(count);
        return;
    }
    reset_for(VT_UI1_ARRAY);
    array_.resize(count);
}

void ole_variant::attach_binary(std::size_t count, const std::uint8_t* bytes) {
    TK_TRACE(1, "ole_variant::attach_binary(2)");
    if (bytes == nullptr) {
        throw tk_mail_assertion(kSource, __LINE__);
    }
    allocate_safe_array(count);
    if (count != 0) {
        std::memcpy(array_.data(), bytes, count);
    }
}

void ole_variant::attach_binary(const ole_byte_array& bytes) {
    TK_TRACE(1, "ole_variant::attach_binary(1)");
    allocate_safe_array(bytes.size());
    if (!bytes.empty()) {
        std::memcpy(array_.data(), bytes.data(), bytes.size());
    }
}

// ---- GUID finder --------------------------------------------------------------------

ole_guid_extractor::ole_guid_extractor(std::u16string text) : text_(std::move(text)) {
    TK_WTRACE(1, u"ole_guid_extractor::ctor(%s)", text_.c_str());
    if (text_.size() < 45) {
        return;
    }
    const std::size_t lower = text_.find(u"guid");
    std::size_t found = lower;
    if (found == std::u16string::npos) {
        const std::size_t upper = text_.find(u"GUID");
        TK_TRACE(1, "Locating 'guid' (%d : %d)", -1,
                 upper == std::u16string::npos ? -1 : static_cast<int>(upper));
        found = upper;
    } else {
        TK_TRACE(1, "Locating 'guid' (%d : %d)", static_cast<int>(lower), -1);
    }
    if (found == std::u16string::npos) {
        return;
    }
    const std::size_t brace = text_.find(u'{', found + 4);
    if (brace != std::u16string::npos) {
        position_ = brace;
        found_ = true;
    }
}

std::u16string ole_guid_extractor::get_guid() const {
    if (!found_) {
        return std::u16string();
    }
    return text_.substr(position_, 38);
}

std::u16string ole_guid_extractor::get_guid_digits() const {
    if (!found_) {
        return std::u16string();
    }
    std::u16string digits;
    digits.reserve(32);
    static constexpr std::size_t offsets[] = {1, 10, 15, 20, 25};
    static constexpr std::size_t lengths[] = {8, 4, 4, 4, 12};
    for (int i = 0; i < 5; ++i) {
        const std::size_t start = position_ + offsets[i];
        if (start < text_.size()) {
            digits.append(text_, start, lengths[i]);
        }
    }
    return digits;
}
