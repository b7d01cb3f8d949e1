#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ole/ole_types.h"

// Exact text forms of currency and decimal values, with no floating point in between.
//
// Parsing follows the Automation number parser for US English: blanks around the number,
// a leading or trailing sign, parentheses for a negative number, a leading "$", digits
// with one "." and an exponent. Thousands separators are not accepted (callers turn "," into
// "." first). Digits beyond what the type holds are rounded half to even; a value out of
// range is a failure.
bool ole_cy_from_string(std::u16string_view text, CY& value);
bool ole_decimal_from_string(std::u16string_view text, DECIMAL& value);

// The shortest exact form: "-" sign, "." separator, no trailing zeros, "0" for zero.
// The buffer forms write no terminator and return the length; 32 characters always do.
// A decimal whose scale exceeds 28 is no number: its text is empty.
inline constexpr std::size_t ole_number_text_capacity = 32;
std::size_t ole_cy_format(const CY& value, char* out);
std::size_t ole_decimal_format(const DECIMAL& value, char* out);
std::string ole_cy_to_string(const CY& value);
std::string ole_decimal_to_string(const DECIMAL& value);

double ole_cy_to_double(const CY& value) noexcept;
// False for a decimal whose scale exceeds 28, or that does not fit 32 bits.
bool ole_decimal_to_double(const DECIMAL& value, double& out) noexcept;
bool ole_decimal_to_long(const DECIMAL& value, std::int32_t& out) noexcept;
