#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ole/ole_types.h"

using ole_byte_array = std::vector<std::uint8_t>;

// The value of every cell, default and literal. The type code is an OLE VARTYPE; 8-byte
// integers and dates live in side slots (the dates as calendar fields, which are the
// authoritative form), strings are UTF-16 and binary values are one-dimensional byte
// arrays (VT_UI1_ARRAY). Values own their string and array; copies are deep.
//
// Scalars never touch the heap. A value reused for the next row keeps the capacity of its
// string and array, so refilling a row of the same shape allocates nothing.
class ole_variant {
  public:
    ole_variant() noexcept;
    explicit ole_variant(const SYSTEMTIME& value);
    explicit ole_variant(const CY& value);
    explicit ole_variant(const DECIMAL& value);
    ole_variant(const char16_t* value);
    ole_variant(bool value);
    ole_variant(char value);
    ole_variant(signed char value);
    ole_variant(unsigned char value);
    ole_variant(short value);
    ole_variant(unsigned short value);
    ole_variant(int value);
    ole_variant(unsigned int value);
    ole_variant(long value);
    ole_variant(unsigned long value);
    ole_variant(long long value);
    ole_variant(unsigned long long value);
    ole_variant(float value);
    ole_variant(double value);
    ole_variant(const char* value);
    ole_variant(const std::string& value);
    ole_variant(const std::u16string& value);
    ole_variant(std::size_t count, const std::uint8_t* bytes);
    ole_variant(const ole_byte_array& bytes);

    ole_variant(const ole_variant& other);
    ole_variant(ole_variant&& other) noexcept;
    ole_variant& operator=(const ole_variant& other);
    ole_variant& operator=(ole_variant&& other) noexcept;
    virtual ~ole_variant();

    virtual std::string to_string() const;
    virtual std::u16string to_wstring() const;

    // SQL NULL and the empty value.
    static ole_variant null_value() noexcept;
    // A date from an Automation date number (days since 1899-12-30; the time of day is the
    // absolute value of the fraction). A number outside years 100..9999 gives VT_EMPTY.
    static ole_variant from_date_number(double date_number);

    // Typed read access without conversion; each answers the slot of its type and is
    // meaningful only when vartype() says so.
    VARTYPE vartype() const noexcept { return vt_; }
    std::int16_t get_i2() const noexcept { return scalar_.i2; }
    std::int32_t get_i4() const noexcept { return scalar_.i4; }
    float get_r4() const noexcept { return scalar_.r4; }
    double get_r8() const noexcept { return scalar_.r8; }
    const CY& get_cy() const noexcept { return scalar_.cy; }
    std::int16_t get_bool() const noexcept { return scalar_.boolean; }
    const DECIMAL& get_decimal() const noexcept { return scalar_.decimal; }
    std::int8_t get_i1() const noexcept { return scalar_.i1; }
    std::uint8_t get_ui1() const noexcept { return scalar_.ui1; }
    std::uint16_t get_ui2() const noexcept { return scalar_.ui2; }
    std::uint32_t get_ui4() const noexcept { return scalar_.ui4; }
    std::int64_t get_i8() const noexcept { return i8_; }
    std::uint64_t get_ui8() const noexcept { return ui8_; }
    // The Automation date number of a VT_DATE built from calendar fields (0 when it could
    // not be computed).
    double get_date_number() const noexcept { return scalar_.date; }
    const SYSTEMTIME& calendar() const noexcept { return calendar_; }
    const std::u16string& get_wstring() const noexcept { return string_; }
    const ole_byte_array& get_array() const noexcept { return array_; }

    bool is_null_or_empty() const noexcept { return vt_ == VT_EMPTY || vt_ == VT_NULL; }

    // The calendar slot for VT_DATE, all zero otherwise.
    void get_systemtime(SYSTEMTIME& out) const noexcept;
    // Binary values: the data and the byte count; VT_EMPTY and VT_NULL give 0 bytes; any
    // other type is an internal error.
    std::size_t get_bytes(const std::uint8_t*& bytes) const;

    double to_double() const;
    std::int32_t to_long() const;
    // to_wstring into a caller's string, reusing its capacity: the per-row form. A class
    // that overrides to_wstring overrides this too, so both give the same text.
    virtual void to_wstring_into(std::u16string& out) const;

    static ole_variant from_string(const std::string& text, VARTYPE type);
    static ole_variant from_wstring(const std::u16string& text, VARTYPE type);

    void attach_string(const std::string& text);
    void attach_wstring(const std::u16string& text);
    void attach_wstring(std::u16string_view text);
    void attach_binary(std::size_t count, const std::uint8_t* bytes);
    void attach_binary(const ole_byte_array& bytes);
    void allocate_safe_array(std::size_t count);

    // Refilling in place (keeps the string and array capacity).
    void clear() noexcept;
    void set_null() noexcept;

    static bool is_string_or_date_type(VARTYPE type) noexcept {
        return type == VT_BSTR || type == VT_DATE;
    }

  private:
    void reset_for(VARTYPE type) noexcept;
    void copy_from(const ole_variant& other);
    void set_date(const SYSTEMTIME& value);
    // The text of a value that is neither a string nor an array; returns its length.
    std::size_t format_scalar(char* out, std::size_t capacity) const;
    std::string format_array() const;

    union scalar_slot {
        std::int16_t i2;
        std::int32_t i4;
        float r4;
        double r8;
        CY cy;
        double date;
        std::int16_t boolean;
        DECIMAL decimal;
        std::int8_t i1;
        std::uint8_t ui1;
        std::uint16_t ui2;
        std::uint32_t ui4;
    };

    std::int64_t i8_ = 0;
    std::uint64_t ui8_ = 0;
    SYSTEMTIME calendar_{};
    VARTYPE vt_ = VT_EMPTY;
    scalar_slot scalar_{};
    std::u16string string_;
    ole_byte_array array_;
};

// The element count of a byte array.
std::uint32_t get_safe_array_size(const ole_byte_array& array);
