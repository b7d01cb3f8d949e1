// Exact decimal arithmetic on digit strings: parsing, rounding and truncating as DB2 does,
// and the order of stored decimals.
#include "engine/values/db2lite_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace db2lite_decimal {

namespace {

constexpr int max_digits = static_cast<int>(sizeof(number::digits));

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool equals_ignoring_case(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

// Drops trailing zeros of the digit string into the exponent (value unchanged).
void strip_trailing_zeros(number& n) {
    while (n.count > 0 && n.digits[n.count - 1] == '0' && !n.sticky) {
        --n.count;
        ++n.exponent;
    }
}

// Position of the most significant digit: value in [10^adjusted, 10^(adjusted+1)).
int adjusted_exponent(const number& n) {
    return n.exponent + n.count - 1;
}

}  // namespace

bool parse(std::string_view text, number& out, bool allow_special) {
    out = number{};
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && is_blank(text[i])) {
        ++i;
    }
    while (end > i && is_blank(text[end - 1])) {
        --end;
    }
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        out.negative = text[i] == '-';
        ++i;
    }
    if (i == end) {
        return false;
    }
    if (allow_special) {
        const std::string_view word = text.substr(i, end - i);
        if (equals_ignoring_case(word, "NAN") || equals_ignoring_case(word, "SNAN")) {
            out.kind = number::kind_t::nan;
            return true;
        }
        if (equals_ignoring_case(word, "INFINITY") || equals_ignoring_case(word, "INF")) {
            out.kind = number::kind_t::infinity;
            return true;
        }
    }
    bool any_digit = false;
    bool seen_point = false;
    int fraction_digits = 0;
    int dropped_whole_digits = 0;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            any_digit = true;
            if (seen_point) {
                ++fraction_digits;
            }
            if (out.count == 0 && c == '0') {
                continue;  // leading zero
            }
            if (out.count < max_digits) {
                out.digits[out.count++] = c;
            } else {
                if (c != '0') {
                    out.sticky = true;
                }
                if (!seen_point) {
                    ++dropped_whole_digits;
                } else {
                    --fraction_digits;  // not kept: does not scale the kept digits
                }
            }
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    if (!any_digit) {
        return false;
    }
    long exponent = 0;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative_exponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            negative_exponent = text[i] == '-';
            ++i;
        }
        if (i == end) {
            return false;
        }
        for (; i < end; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9') {
                return false;
            }
            if (exponent < 100000) {
                exponent = exponent * 10 + (c - '0');
            }
        }
        if (negative_exponent) {
            exponent = -exponent;
        }
    }
    if (i != end) {
        return false;
    }
    out.exponent = static_cast<int>(exponent) - fraction_digits + dropped_whole_digits;
    if (out.count == 0) {
        out.exponent = 0;
        out.negative = false;
    }
    return true;
}

void from_int64(std::int64_t value, number& out) {
    out = number{};
    out.negative = value < 0;
    // Work on the unsigned magnitude so that the smallest int64 has one.
    std::uint64_t magnitude =
        out.negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    const int length = static_cast<int>(result.ptr - buffer);
    if (magnitude == 0) {
        out.negative = false;
        return;
    }
    std::memcpy(out.digits, buffer, static_cast<std::size_t>(length));
    out.count = length;
}

void from_double(double value, number& out) {
    if (std::isnan(value)) {
        out = number{};
        out.kind = number::kind_t::nan;
        return;
    }
    if (std::isinf(value)) {
        out = number{};
        out.kind = number::kind_t::infinity;
        out.negative = value < 0;
        return;
    }
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    parse(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), out);
}

fit to_decimal(const number& value, int precision, int scale, std::string& out) {
    out.clear();
    if (value.kind != number::kind_t::finite) {
        return fit::overflow;
    }
    // Digits of the whole part: count + exponent when positive.
    const int whole_digits = value.count + value.exponent > 0 ? value.count + value.exponent : 0;
    if (whole_digits > precision - scale) {
        return fit::overflow;
    }
    bool all_zero = true;
    std::string& s = out;
    s.reserve(static_cast<std::size_t>(precision + 3));
    s += '-';
    if (whole_digits == 0) {
        s += '0';
    } else {
        for (int i = 0; i < whole_digits; ++i) {
            const char c = i < value.count ? value.digits[i] : '0';
            if (c != '0') {
                all_zero = false;
            }
            s += c;
        }
    }
    if (scale > 0) {
        s += '.';
        // Fraction digit j (1-based) has weight 10^-j: index = count + exponent + j - 1.
        for (int j = 1; j <= scale; ++j) {
            const int index = value.count + value.exponent + j - 1;
            const char c = (index >= 0 && index < value.count) ? value.digits[index] : '0';
            if (c != '0') {
                all_zero = false;
            }
            s += c;
        }
    }
    if (!value.negative || all_zero) {
        s.erase(0, 1);
    }
    return fit::ok;
}

fit to_decfloat(const number& input, int significant_digits, std::string& out) {
    out.clear();
    if (input.kind == number::kind_t::nan) {
        out = "NaN";
        return fit::ok;
    }
    if (input.kind == number::kind_t::infinity) {
        out = input.negative ? "-Infinity" : "Infinity";
        return fit::ok;
    }
    number n = input;
    if (n.count > significant_digits) {
        // Round half to even on the first dropped digit, the rest as a sticky flag.
        const char first_dropped = n.digits[significant_digits];
        bool rest_nonzero = n.sticky;
        for (int i = significant_digits + 1; i < n.count; ++i) {
            if (n.digits[i] != '0') {
                rest_nonzero = true;
            }
        }
        n.exponent += n.count - significant_digits;
        n.count = significant_digits;
        n.sticky = false;
        const bool round_up =
            first_dropped > '5' ||
            (first_dropped == '5' && (rest_nonzero || ((n.digits[n.count - 1] - '0') % 2 == 1)));
        if (round_up) {
            int i = n.count - 1;
            while (i >= 0 && n.digits[i] == '9') {
                n.digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++n.digits[i];
            } else {
                std::memmove(n.digits + 1, n.digits, static_cast<std::size_t>(n.count - 1));
                n.digits[0] = '1';
                ++n.exponent;
            }
        }
    }
    const int emax = significant_digits == 16 ? 384 : 6144;
    const int etiny = significant_digits == 16 ? -398 : -6176;
    if (n.count == 0) {
        n.exponent = n.exponent < etiny ? etiny : n.exponent;
    } else if (adjusted_exponent(n) > emax) {
        return fit::overflow;
    } else if (n.exponent < etiny) {
        // Below the smallest exponent: DB2 would round to a subnormal; keep what fits.
        const int drop = etiny - n.exponent;
        if (drop >= n.count) {
            n.count = 0;
        } else {
            n.count -= drop;
        }
        n.exponent = etiny;
    }
    // IEEE 754 to-scientific-string.
    const char* digits = n.count == 0 ? "0" : n.digits;
    const int count = n.count == 0 ? 1 : n.count;
    const int adjusted = n.exponent + count - 1;
    if (n.negative) {
        out += '-';
    }
    if (n.exponent <= 0 && adjusted >= -6) {
        if (n.exponent == 0) {
            out.append(digits, static_cast<std::size_t>(count));
        } else {
            const int point = count + n.exponent;  // digits before the point
            if (point > 0) {
                out.append(digits, static_cast<std::size_t>(point));
                out += '.';
                out.append(digits + point, static_cast<std::size_t>(count - point));
            } else {
                out += "0.";
                out.append(static_cast<std::size_t>(-point), '0');
                out.append(digits, static_cast<std::size_t>(count));
            }
        }
    } else {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits + 1, static_cast<std::size_t>(count - 1));
        }
        out += 'E';
        out += adjusted >= 0 ? '+' : '-';
        out += std::to_string(adjusted >= 0 ? adjusted : -adjusted);
    }
    return fit::ok;
}

bool to_int64(const number& value, std::int64_t& out) {
    if (value.kind != number::kind_t::finite) {
        return false;
    }
    const int whole_digits = value.count + value.exponent;
    if (whole_digits <= 0) {
        out = 0;
        return true;
    }
    if (whole_digits > 19) {
        return false;
    }
    std::uint64_t magnitude = 0;
    for (int i = 0; i < whole_digits; ++i) {
        const int digit = i < value.count ? value.digits[i] - '0' : 0;
        if (magnitude > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / 10) {
            return false;
        }
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit);
    }
    if (value.negative) {
        if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) {
            return false;
        }
        out = static_cast<std::int64_t>(0 - magnitude);
    } else {
        if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) {
            return false;
        }
        out = static_cast<std::int64_t>(magnitude);
    }
    return true;
}

double to_double(const number& value) {
    if (value.kind == number::kind_t::nan) {
        return std::nan("");
    }
    if (value.kind == number::kind_t::infinity) {
        return value.negative ? -HUGE_VAL : HUGE_VAL;
    }
    char buffer[max_digits + 24];
    int length = 0;
    if (value.negative) {
        buffer[length++] = '-';
    }
    if (value.count == 0) {
        buffer[length++] = '0';
    } else {
        std::memcpy(buffer + length, value.digits, static_cast<std::size_t>(value.count));
        length += value.count;
    }
    length += std::snprintf(buffer + length, sizeof buffer - static_cast<std::size_t>(length),
                            "e%d", value.exponent);
    double result = 0;
    std::from_chars(buffer, buffer + length, result);
    return result;
}

int compare(std::string_view a, std::string_view b) {
    number x;
    number y;
    const bool x_ok = parse(a, x, true);
    const bool y_ok = parse(b, y, true);
    if (!x_ok || !y_ok) {
        if (x_ok != y_ok) {
            return x_ok ? -1 : 1;
        }
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // NaN sorts after every number, as DB2 orders DECFLOAT.
    const bool x_nan = x.kind == number::kind_t::nan;
    const bool y_nan = y.kind == number::kind_t::nan;
    if (x_nan || y_nan) {
        return x_nan == y_nan ? 0 : (x_nan ? 1 : -1);
    }
    const int x_sign = x.is_zero() ? 0 : (x.negative ? -1 : 1);
    const int y_sign = y.is_zero() ? 0 : (y.negative ? -1 : 1);
    if (x_sign != y_sign) {
        return x_sign < y_sign ? -1 : 1;
    }
    if (x_sign == 0) {
        return 0;
    }
    // Same sign: compare magnitudes, then flip for negatives.
    int magnitude;
    const bool x_inf = x.kind == number::kind_t::infinity;
    const bool y_inf = y.kind == number::kind_t::infinity;
    if (x_inf || y_inf) {
        magnitude = x_inf == y_inf ? 0 : (x_inf ? 1 : -1);
    } else {
        strip_trailing_zeros(x);
        strip_trailing_zeros(y);
        const int xa = adjusted_exponent(x);
        const int ya = adjusted_exponent(y);
        if (xa != ya) {
            magnitude = xa < ya ? -1 : 1;
        } else {
            magnitude = 0;
            const int n = x.count > y.count ? x.count : y.count;
            for (int i = 0; i < n && magnitude == 0; ++i) {
                const char dx = i < x.count ? x.digits[i] : '0';
                const char dy = i < y.count ? y.digits[i] : '0';
                if (dx != dy) {
                    magnitude = dx < dy ? -1 : 1;
                }
            }
        }
    }
    return x_sign < 0 ? -magnitude : magnitude;
}

}  // namespace db2lite_decimal
