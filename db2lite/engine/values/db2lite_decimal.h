// DECIMAL and DECFLOAT without binary floating point: values stay digit strings, so no
// digit is lost on the way in or out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Exact decimal numbers as text: DECIMAL(p,s) keeps every digit DB2 keeps (it truncates
// extra fraction digits and refuses a whole part too large), DECFLOAT rounds to 16 or 34
// significant digits half-even. Stored values are canonical text, ordered by `compare`.
namespace db2lite_decimal {

struct number {
    enum class kind_t : std::uint8_t { finite, infinity, nan } kind = kind_t::finite;
    bool negative = false;
    // Significant digits (no leading zeros; "" for zero), value = digits * 10^exponent.
    char digits[72];
    int count = 0;
    int exponent = 0;
    // Non-zero digits were dropped beyond `digits` (only for very long input).
    bool sticky = false;

    bool is_zero() const { return kind == kind_t::finite && count == 0; }
};

// Parses DB2's numeric string forms: optional blanks, sign, digits with an optional
// point, optional exponent; "NaN" and "Infinity" only when `allow_special`.
bool parse(std::string_view text, number& out, bool allow_special = false);
void from_int64(std::int64_t value, number& out);
void from_double(double value, number& out);  // shortest text that reads back the same

enum class fit { ok, overflow };
// Canonical DECIMAL(precision, scale) text into `out` (replaced): "-12.30", "0", "0.50".
fit to_decimal(const number& value, int precision, int scale, std::string& out);
// Canonical DECFLOAT(16|34) text into `out` (replaced).
fit to_decfloat(const number& value, int significant_digits, std::string& out);
// Whole part (fraction truncated toward zero); false when outside int64.
bool to_int64(const number& value, std::int64_t& out);
double to_double(const number& value);

// Numeric order of two stored values; text that is no number sorts after numbers.
int compare(std::string_view a, std::string_view b);

}  // namespace db2lite_decimal
