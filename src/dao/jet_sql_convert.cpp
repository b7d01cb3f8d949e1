#include "dao/jet_sql_convert.h"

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
    std::string ascii;
    if (text[i] == u'+' || text[i] == u'-') {
        ascii += static_cast<char>(text[i]);
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (is_digit(c)) {
            ascii += static_cast<char>(c);
            digits = true;
        } else if (c == u',' && !point && digits) {
            continue;  // thousands separator
        } else if (c == u'.' && !point) {
            ascii += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    if (i < text.size() &&
        (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        ascii += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            ascii += static_cast<char>(text[i]);
            ++i;
        }
        bool exponent_digits = false;
        while (i < text.size() && is_digit(text[i])) {
            ascii += static_cast<char>(text[i]);
            exponent_digits = true;
            ++i;
        }
        if (!exponent_digits) {
            return std::nullopt;
        }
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
    std::string ascii;
    if (i < compact.size() && (compact[i] == u'+' || compact[i] == u'-')) {
        ascii += static_cast<char>(compact[i]);
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < compact.size(); ++i) {
        const char16_t c = compact[i];
        if (is_digit(c)) {
            ascii += static_cast<char>(c);
            digits = true;
        } else if (c == u'.' && !point) {
            ascii += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return 0;
    }
    if (i + 1 < compact.size() &&
        (compact[i] == u'e' || compact[i] == u'E' || compact[i] == u'd' || compact[i] == u'D')) {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < compact.size() && (compact[j] == u'+' || compact[j] == u'-')) {
            exponent += static_cast<char>(compact[j]);
            ++j;
        }
        bool exponent_digits = false;
        while (j < compact.size() && is_digit(compact[j])) {
            exponent += static_cast<char>(compact[j]);
            exponent_digits = true;
            ++j;
        }
        if (exponent_digits) {
            ascii += exponent;
        }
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
