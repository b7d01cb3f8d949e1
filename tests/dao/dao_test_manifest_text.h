#pragma once

// Values in the text forms the fixtures' manifests write them in: Currency and Decimal as
// exact decimals, dates as "YYYY-MM-DD HH:MM:SS.mmm", binary as lowercase hex, GUIDs braced
// in upper case.

#include <cstdint>
#include <cstdio>
#include <string>

#include "ole/ole_variant.h"

namespace dao_test {

inline std::string hex(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// An exact decimal text of an integer scaled by 10^scale: "-12.3400".
inline std::string scaled_text(bool negative, unsigned __int128 magnitude, int scale) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    while (static_cast<int>(digits.size()) <= scale) {
        digits.insert(digits.begin(), '0');
    }
    if (scale > 0) {
        digits.insert(digits.end() - scale, '.');
    }
    return (negative ? "-" : "") + digits;
}

inline std::string currency_text(const CY& value) {
    const bool negative = value.int64 < 0;
    const unsigned __int128 magnitude =
        negative ? static_cast<unsigned __int128>(-(static_cast<__int128>(value.int64)))
                 : static_cast<unsigned __int128>(value.int64);
    return scaled_text(negative, magnitude, 4);
}

inline std::string decimal_text(const DECIMAL& value) {
    const unsigned __int128 magnitude =
        (static_cast<unsigned __int128>(value.Hi32) << 64) | value.Lo64;
    return scaled_text((value.sign & DECIMAL_NEG) != 0 && magnitude != 0, magnitude, value.scale);
}

inline std::string date_text(const SYSTEMTIME& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth,
                  t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

inline std::string guid_text(const std::uint8_t* b) {
    char text[64];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                  b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

}  // namespace dao_test
