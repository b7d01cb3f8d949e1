#include "dao/sql/common/jet_sql_convert.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

bool is_blank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

int digit_value(char16_t c, int base) {
    int value = -1;
    if (c >= u'0' && c <= u'9') {
        value = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
        value = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
        value = c - u'A' + 10;
    }
    return value < base ? value : -1;
}

// &H and &O numbers are 16- or 32-bit two's complement values, as in Access.
std::optional<double> parse_radix(std::u16string_view text, size_t& i) {
    if (i + 1 >= text.size() || text[i] != u'&') {
        return std::nullopt;
    }
    const char16_t marker = text[i + 1];
    int base = 0;
    if (marker == u'h' || marker == u'H') {
        base = 16;
    } else if (marker == u'o' || marker == u'O') {
        base = 8;
    } else {
        return std::nullopt;
    }
    size_t j = i + 2;
    std::uint64_t value = 0;
    size_t digits = 0;
    while (j < text.size() && digit_value(text[j], base) >= 0) {
        value = value * static_cast<std::uint64_t>(base) +
                static_cast<std::uint64_t>(digit_value(text[j], base));
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
        ++digits;
        ++j;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    i = j;
    if (value <= 0xFFFF) {
        return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
    }
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

// The ASCII form of a sign, digits and at most one decimal point from text[i] on, for strtod;
// scanning stops at the first other character. Jet's CDbl/IsNumeric skip thousands
// separators after a digit, Val does not.
struct scanned_mantissa {
    std::string ascii;
    bool digits = false;
};

scanned_mantissa scan_mantissa(std::u16string_view text, size_t& i, bool thousands_separators) {
    scanned_mantissa out;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        out.ascii += static_cast<char>(text[i]);
        ++i;
    }
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (is_digit(c)) {
            out.ascii += static_cast<char>(c);
            out.digits = true;
        } else if (thousands_separators && c == u',' && !point && out.digits) {
            continue;
        } else if (c == u'.' && !point) {
            out.ascii += '.';
            point = true;
        } else {
            break;
        }
    }
    return out;
}

bool is_exponent_marker(char16_t c) {
    return c == u'e' || c == u'E' || c == u'd' || c == u'D';
}

// An exponent (e, E, d or D, a sign, digits) at text[i] in strtod's form; nothing, with i
// left where it was, when there is none or it has no digits.
std::optional<std::string> scan_exponent(std::u16string_view text, size_t& i) {
    if (i >= text.size() || !is_exponent_marker(text[i])) {
        return std::nullopt;
    }
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
        exponent += static_cast<char>(text[j]);
        ++j;
    }
    const size_t first_digit = j;
    while (j < text.size() && is_digit(text[j])) {
        exponent += static_cast<char>(text[j]);
        ++j;
    }
    if (j == first_digit) {
        return std::nullopt;
    }
    i = j;
    return exponent;
}

}  // namespace

double jet_sql_round_even(double value) {
    // nearbyint rounds half to even in the default rounding mode, which the program never
    // changes.
    return std::nearbyint(value);
}

void jet_sql_append_number(std::u16string& out, double value, int significant_digits) {
    if (value == 0) {
        out += u'0';
        return;
    }
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*G", significant_digits, value);
    for (int i = 0; i < length; ++i) {
        out += static_cast<char16_t>(buffer[i]);
    }
}

std::u16string jet_sql_number_text(double value, int significant_digits) {
    std::u16string out;
    jet_sql_append_number(out, value, significant_digits);
    return out;
}

void jet_sql_append_integer(std::u16string& out, std::int64_t value) {
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    for (int i = 0; i < length; ++i) {
        out += static_cast<char16_t>(buffer[i]);
    }
}

std::u16string jet_sql_currency_text(std::int64_t ten_thousandths) {
    std::u16string out;
    const bool negative = ten_thousandths < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(ten_thousandths)
                                             : static_cast<std::uint64_t>(ten_thousandths);
    if (negative) {
        out += u'-';
    }
    char buffer[32];
    int length = std::snprintf(buffer, sizeof buffer, "%llu",
                               static_cast<unsigned long long>(magnitude / 10000));
    for (int i = 0; i < length; ++i) {
        out += static_cast<char16_t>(buffer[i]);
    }
    std::uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        length = std::snprintf(buffer, sizeof buffer, "%04llu",
                               static_cast<unsigned long long>(fraction));
        while (length > 0 && buffer[length - 1] == '0') {
            --length;
        }
        out += u'.';
        for (int i = 0; i < length; ++i) {
            out += static_cast<char16_t>(buffer[i]);
        }
    }
    return out;
}

std::u16string jet_sql_decimal_text(std::u16string_view digits) {
    std::u16string out(digits);
    if (out.find(u'.') != std::u16string::npos) {
        while (!out.empty() && out.back() == u'0') {
            out.pop_back();
        }
        if (!out.empty() && out.back() == u'.') {
            out.pop_back();
        }
    }
    if (out == u"-0") {
        out = u"0";
    }
    return out;
}

std::optional<double> jet_sql_parse_number(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && is_blank(text[i])) {
        ++i;
    }
    size_t end = text.size();
    while (end > i && is_blank(text[end - 1])) {
        --end;
    }
    text = text.substr(0, end);
    if (i >= text.size()) {
        return std::nullopt;
    }
    if (auto radix = parse_radix(text, i)) {
        return i == text.size() ? radix : std::nullopt;
    }
    auto [ascii, digits] = scan_mantissa(text, i, true);
    if (!digits) {
        return std::nullopt;
    }
    if (const auto exponent = scan_exponent(text, i)) {
        ascii += *exponent;
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    const double value = std::strtod(ascii.c_str(), nullptr);
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double jet_sql_val(std::u16string_view text) {
    std::u16string compact;
    compact.reserve(text.size());
    for (char16_t c : text) {
        if (!is_blank(c)) {
            compact += c;
        }
    }
    size_t i = 0;
    if (auto radix = parse_radix(compact, i)) {
        return *radix;
    }
    auto [ascii, digits] = scan_mantissa(compact, i, false);
    if (!digits) {
        return 0;
    }
    if (const auto exponent = scan_exponent(compact, i)) {
        ascii += *exponent;
    }
    const double value = std::strtod(ascii.c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

std::optional<std::int64_t> jet_sql_currency_from(double units) {
    const double scaled = jet_sql_round_even(units * 10000.0);
    // Access's Currency range: about ±922,337,203,685,477.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(scaled);
}

std::optional<std::int64_t> jet_sql_currency_from_text(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && is_blank(text[i])) {
        ++i;
    }
    size_t end = text.size();
    while (end > i && is_blank(text[end - 1])) {
        --end;
    }
    text = text.substr(0, end);
    const auto [ascii, digits] = scan_mantissa(text, i, true);
    if (!digits || i != text.size()) {
        return std::nullopt;  // an exponent or a radix: the number's own conversion decides
    }
    // The digits as written, so that a fifth decimal of exactly 5 rounds to even as a
    // decimal text does, not as its nearest binary number happens to lie.
    const bool negative = ascii[0] == '-';
    __int128 units = 0;  // hundred-thousandths and below, kept exact to the fifth decimal
    int decimals = -1;
    bool beyond = false;  // non-zero digits after the fifth decimal
    constexpr __int128 limit = static_cast<__int128>(1) << 100;
    for (const char c : ascii) {
        if (c == '.') {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') {
            continue;
        }
        if (decimals >= 5) {
            beyond = beyond || c != '0';
            continue;
        }
        units = units * 10 + (c - '0');
        if (units > limit) {
            return std::nullopt;
        }
        if (decimals >= 0) {
            ++decimals;
        }
    }
    for (int d = std::max(decimals, 0); d < 5; ++d) {
        units *= 10;
    }
    __int128 whole = units / 10;
    const int fifth = static_cast<int>(units % 10);
    if (fifth > 5 || (fifth == 5 && (beyond || whole % 2 != 0))) {
        ++whole;
    }
    if (whole >= static_cast<__int128>(INT64_MAX)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(negative ? -whole : whole);
}
