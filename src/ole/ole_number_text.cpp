#include "ole/ole_number_text.h"

#include <locale.h>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <limits>

namespace {

using u128 = unsigned __int128;

constexpr int kMaxKeptDigits = 38;  // 10^38 - 1 still fits 128 bits
constexpr u128 kDecimalMax = (static_cast<u128>(1) << 96) - 1;

constexpr u128 power_of_ten(int exponent) {
    u128 result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= 10;
    }
    return result;
}

// A parsed number: mantissa x 10^exponent, with what was cut below the mantissa's last
// digit when the text had more digits than 128 bits hold.
struct parsed_number {
    u128 mantissa = 0;
    int exponent = 0;
    bool negative = false;
    int first_dropped = 0;      // the first digit that did not fit
    bool dropped_rest = false;  // a non-zero digit after it
};

bool is_blank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool parse_number(std::u16string_view text, parsed_number& number) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && is_blank(text[i])) {
        ++i;
    }
    bool sign_seen = false;
    bool parenthesis = false;
    bool currency = false;
    for (;;) {
        if (i >= n) {
            return false;
        }
        const char16_t c = text[i];
        if ((c == u'+' || c == u'-') && !sign_seen && !parenthesis) {
            sign_seen = true;
            number.negative = c == u'-';
        } else if (c == u'(' && !sign_seen && !parenthesis) {
            parenthesis = true;
            number.negative = true;
        } else if (c == u'$' && !currency) {
            currency = true;
        } else {
            break;
        }
        ++i;
    }

    int kept_digits = 0;
    bool any_digit = false;
    bool point_seen = false;
    for (; i < n; ++i) {
        const char16_t c = text[i];
        if (c == u'.') {
            if (point_seen) {
                return false;
            }
            point_seen = true;
            continue;
        }
        if (!is_digit(c)) {
            break;
        }
        any_digit = true;
        const int digit = c - u'0';
        if (kept_digits == 0 && digit == 0) {
            if (point_seen) {
                --number.exponent;  // a leading zero after the point only shifts the scale
            }
            continue;
        }
        if (kept_digits < kMaxKeptDigits) {
            number.mantissa = number.mantissa * 10 + static_cast<unsigned>(digit);
            ++kept_digits;
            if (point_seen) {
                --number.exponent;
            }
        } else {
            if (kept_digits == kMaxKeptDigits) {
                number.first_dropped = digit;
                ++kept_digits;
            } else if (digit != 0) {
                number.dropped_rest = true;
            }
            if (!point_seen) {
                ++number.exponent;
            }
        }
    }
    if (!any_digit) {
        return false;
    }

    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        std::size_t j = i + 1;
        bool exponent_negative = false;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            exponent_negative = text[j] == u'-';
            ++j;
        }
        if (j >= n || !is_digit(text[j])) {
            return false;
        }
        long exponent = 0;
        for (; j < n && is_digit(text[j]); ++j) {
            if (exponent < 100000) {
                exponent = exponent * 10 + (text[j] - u'0');
            }
        }
        number.exponent += static_cast<int>(exponent_negative ? -exponent : exponent);
        i = j;
    }

    for (;;) {
        if (i >= n) {
            break;
        }
        const char16_t c = text[i];
        if ((c == u'+' || c == u'-') && !sign_seen && !parenthesis) {
            sign_seen = true;
            number.negative = c == u'-';
        } else if (c == u')' && parenthesis) {
            parenthesis = false;
        } else if (c == u'$' && !currency) {
            currency = true;
        } else if (is_blank(c)) {
            // trailing blanks
        } else {
            return false;
        }
        ++i;
    }
    return !parenthesis;
}

// value / 10^shift rounded half to even; the dropped digits of the parse break ties.
u128 shift_right_rounded(const parsed_number& number, int shift) {
    const bool tail = number.first_dropped != 0 || number.dropped_rest;
    if (shift <= 0) {
        return number.mantissa;
    }
    if (shift > kMaxKeptDigits) {
        return 0;
    }
    const u128 divisor = power_of_ten(shift);
    const u128 quotient = number.mantissa / divisor;
    const u128 remainder = number.mantissa % divisor;
    const u128 half = divisor / 2;
    if (remainder > half || (remainder == half && (tail || (quotient & 1) != 0))) {
        return quotient + 1;
    }
    return quotient;
}

// Rounds a mantissa that carries dropped digits below its last digit (no shift).
u128 round_dropped(const parsed_number& number) {
    const int d = number.first_dropped;
    if (d > 5 || (d == 5 && (number.dropped_rest || (number.mantissa & 1) != 0))) {
        return number.mantissa + 1;
    }
    return number.mantissa;
}

int digit_count(u128 value) {
    int count = 0;
    while (value != 0) {
        value /= 10;
        ++count;
    }
    return count;
}

// magnitude x 10^exponent as an integer when it fits below the limit.
bool scale_up(u128 magnitude, int exponent, u128 limit, u128& out) {
    if (magnitude == 0) {
        out = 0;
        return true;
    }
    if (exponent > kMaxKeptDigits || digit_count(magnitude) + exponent > kMaxKeptDigits + 1) {
        return false;
    }
    const u128 factor = power_of_ten(exponent);
    if (magnitude > limit / factor) {
        return false;
    }
    out = magnitude * factor;
    return out <= limit;
}

std::size_t write_scaled(u128 magnitude, int scale, bool negative, char* out) {
    if (magnitude == 0) {
        out[0] = '0';
        return 1;
    }
    char digits[48];
    int count = 0;
    while (magnitude != 0) {
        digits[count++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    }
    // digits[] holds the number backwards, so the fraction's trailing zeros come first.
    int skip = 0;
    while (skip < scale && digits[skip] == '0') {
        ++skip;
    }
    std::size_t length = 0;
    if (negative) {
        out[length++] = '-';
    }
    if (count <= scale) {
        out[length++] = '0';
    } else {
        for (int k = count - 1; k >= scale; --k) {
            out[length++] = digits[k];
        }
    }
    if (skip < scale) {
        out[length++] = '.';
        for (int k = scale - 1; k >= skip; --k) {
            out[length++] = k < count ? digits[k] : '0';
        }
    }
    return length;
}

double classic_strtod(const char* text) {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, nullptr, classic);
}

}  // namespace

bool ole_cy_from_string(std::u16string_view text, CY& value) {
    parsed_number number;
    if (!parse_number(text, number)) {
        return false;
    }
    const int shift = number.exponent + 4;
    u128 magnitude = 0;
    if (shift >= 0) {
        if (number.first_dropped != 0 || number.dropped_rest) {
            return false;  // more than 38 integer digits
        }
        if (!scale_up(number.mantissa, shift, static_cast<u128>(1) << 63, magnitude)) {
            return false;
        }
    } else {
        magnitude = shift_right_rounded(number, -shift);
    }
    const u128 limit =
        number.negative ? (static_cast<u128>(1) << 63) : (static_cast<u128>(1) << 63) - 1;
    if (magnitude > limit) {
        return false;
    }
    if (number.negative) {
        value.int64 = magnitude == (static_cast<u128>(1) << 63)
                          ? std::numeric_limits<std::int64_t>::min()
                          : -static_cast<std::int64_t>(magnitude);
    } else {
        value.int64 = static_cast<std::int64_t>(magnitude);
    }
    return true;
}

bool ole_decimal_from_string(std::u16string_view text, DECIMAL& value) {
    parsed_number number;
    if (!parse_number(text, number)) {
        return false;
    }
    u128 magnitude = 0;
    int scale = 0;
    if (number.exponent >= 0) {
        if (number.first_dropped != 0 || number.dropped_rest) {
            return false;
        }
        if (!scale_up(number.mantissa, number.exponent, kDecimalMax, magnitude)) {
            return false;
        }
    } else {
        // Fewest digits dropped so that the scale is at most 28 and the mantissa fits.
        int shift = std::max(0, -number.exponent - DECIMAL_MAX_SCALE);
        for (;; ++shift) {
            magnitude = shift == 0 ? round_dropped(number) : shift_right_rounded(number, shift);
            if (magnitude <= kDecimalMax) {
                break;
            }
            if (shift >= -number.exponent) {
                return false;  // even as an integer it does not fit
            }
        }
        scale = std::max(0, -number.exponent - shift);
    }
    if (number.exponent >= 0 || scale == 0) {
        // an integer that rounding may have pushed past the limit
        if (magnitude > kDecimalMax) {
            return false;
        }
    }
    value.wReserved = 0;
    value.scale = static_cast<std::uint8_t>(scale);
    value.sign = (number.negative && magnitude != 0) ? DECIMAL_NEG : 0;
    value.Hi32 = static_cast<std::uint32_t>(magnitude >> 64);
    value.Lo64 = static_cast<std::uint64_t>(magnitude);
    return true;
}

std::size_t ole_cy_format(const CY& value, char* out) {
    const bool negative = value.int64 < 0;
    const u128 magnitude =
        negative ? static_cast<u128>(-(value.int64 + 1)) + 1 : static_cast<u128>(value.int64);
    return write_scaled(magnitude, 4, negative, out);
}

std::size_t ole_decimal_format(const DECIMAL& value, char* out) {
    if (value.scale > DECIMAL_MAX_SCALE) {
        return 0;  // not a decimal: no text, as the platform's conversion fails
    }
    const u128 magnitude = (static_cast<u128>(value.Hi32) << 64) | value.Lo64;
    return write_scaled(magnitude, value.scale, (value.sign & DECIMAL_NEG) != 0, out);
}

std::string ole_cy_to_string(const CY& value) {
    char buffer[ole_number_text_capacity];
    return std::string(buffer, ole_cy_format(value, buffer));
}

std::string ole_decimal_to_string(const DECIMAL& value) {
    char buffer[ole_number_text_capacity];
    return std::string(buffer, ole_decimal_format(value, buffer));
}

// Through the exact text, so that the double is the nearest one to the exact value.
double ole_cy_to_double(const CY& value) noexcept {
    char buffer[ole_number_text_capacity + 1];
    buffer[ole_cy_format(value, buffer)] = '\0';
    return classic_strtod(buffer);
}

bool ole_decimal_to_double(const DECIMAL& value, double& out) noexcept {
    if (value.scale > DECIMAL_MAX_SCALE) {
        out = 0;
        return false;
    }
    char buffer[ole_number_text_capacity + 1];
    buffer[ole_decimal_format(value, buffer)] = '\0';
    out = classic_strtod(buffer);
    return true;
}

bool ole_decimal_to_long(const DECIMAL& value, std::int32_t& out) noexcept {
    parsed_number number;
    if (value.scale > DECIMAL_MAX_SCALE) {
        return false;
    }
    number.mantissa = (static_cast<u128>(value.Hi32) << 64) | value.Lo64;
    const u128 magnitude = shift_right_rounded(number, value.scale);
    const bool negative = (value.sign & DECIMAL_NEG) != 0;
    const u128 limit = negative ? static_cast<u128>(1) << 31 : (static_cast<u128>(1) << 31) - 1;
    if (magnitude > limit) {
        return false;
    }
    const auto wide = static_cast<std::int64_t>(magnitude);
    out = static_cast<std::int32_t>(negative ? -wide : wide);
    return true;
}
