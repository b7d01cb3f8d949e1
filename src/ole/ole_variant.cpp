// The value: construction, copies, accessors, conversions to numbers, attached strings and
// byte arrays. Its text forms are in ole_variant_text.cpp.
#include "ole/ole_variant.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "ole/ole_code_page.h"
#include "ole/ole_date.h"
#include "ole/ole_number_text.h"
#include "ole/ole_type_exception.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr const char* kSource = "ole_var";

std::int32_t checked_long(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        // A 64-bit value written into a 32-bit column would change silently: refuse it.
        throw tk_exception("The value " + std::to_string(value) + " does not fit a 32-bit integer",
                           tk_exception::level_error);
    }
    return static_cast<std::int32_t>(value);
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
