#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers to text and back as Access converts them with US settings.

// Round half to even, as Access rounds in CLng, CInt, Round and the integer operators.
double jet_sql_round_even(double value);

// CStr of a Double (15 significant digits) or a Single (7): "0.5", "1E+15", "1E-05".
void jet_sql_append_number(std::u16string& out, double value, int significant_digits);
std::u16string jet_sql_number_text(double value, int significant_digits = 15);
void jet_sql_append_integer(std::u16string& out, std::int64_t value);
// CStr of Currency (ten-thousandths): "1.5", "-0.0001", "12".
std::u16string jet_sql_currency_text(std::int64_t ten_thousandths);
// A Decimal's digits without trailing fraction zeros: "12.500" gives "12.5".
std::u16string jet_sql_decimal_text(std::u16string_view digits);

// CDbl of text: blanks around, a sign, digits with thousands commas, a decimal point, an
// exponent, or &H/&O numbers. No value when the whole text is not a number.
std::optional<double> jet_sql_parse_number(std::u16string_view text);

// Val: the number at the start of the text, blanks anywhere ignored, 0 when there is none.
double jet_sql_val(std::u16string_view text);

// Currency from a number in units, rounded half to even to the ten-thousandth; no value
// when it overflows.
std::optional<std::int64_t> jet_sql_currency_from(double units);
// Currency from the text of a plain decimal number (blanks around, a sign, digits with
// thousands commas, a point), rounded half to even from its written digits; no value when
// the text is not of that form or the number overflows.
std::optional<std::int64_t> jet_sql_currency_from_text(std::u16string_view text);
