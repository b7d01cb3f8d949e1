#include "dao/dao_decimal_text.h"

#include <algorithm>

namespace {

using uint128 = unsigned __int128;

constexpr uint128 max_mantissa = (static_cast<uint128>(1) << 96) - 1;

}  // namespace

void dao_decimal_text(const DECIMAL& value, std::string& out) {
    uint128 magnitude = (static_cast<uint128>(value.Hi32) << 64) | value.Lo64;
    out.clear();
    do {
        out.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    while (out.size() <= value.scale) {
        out.push_back('0');
    }
    if (value.scale > 0) {
        out.insert(out.begin() + value.scale, '.');
    }
    const bool zero = value.Hi32 == 0 && value.Lo64 == 0;
    if ((value.sign & DECIMAL_NEG) != 0 && !zero) {
        out.push_back('-');
    }
    std::reverse(out.begin(), out.end());
}

std::optional<DECIMAL> dao_decimal_from_text(std::u16string_view text) {
    DECIMAL value{};
    std::size_t i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-') {
            value.sign = DECIMAL_NEG;
        }
        ++i;
    }
    uint128 mantissa = 0;
    bool digits = false;
    bool point = false;
    unsigned scale = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        digits = true;
        mantissa = mantissa * 10 + static_cast<unsigned>(c - u'0');
        if (mantissa > max_mantissa) {
            return std::nullopt;
        }
        if (point) {
            ++scale;
        }
    }
    if (!digits || scale > DECIMAL_MAX_SCALE) {
        return std::nullopt;
    }
    value.scale = static_cast<std::uint8_t>(scale);
    value.Hi32 = static_cast<std::uint32_t>(mantissa >> 64);
    value.Lo64 = static_cast<std::uint64_t>(mantissa);
    return value;
}
