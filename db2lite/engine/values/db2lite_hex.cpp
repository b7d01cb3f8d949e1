// Hexadecimal digits to bytes and back.
#include "engine/values/db2lite_hex.h"

namespace db2lite_hex {

namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

char* write(std::string_view bytes, char* out) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = digits[b >> 4];
        *out++ = digits[b & 15];
    }
    return out;
}

void append(std::string_view bytes, std::string& out) {
    const std::size_t at = out.size();
    out.resize(at + 2 * bytes.size());
    write(bytes, out.data() + at);
}

bool decode(std::string_view digits, std::string& out) {
    out.clear();
    if (digits.size() % 2 != 0) {
        return false;
    }
    out.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = digit_value(digits[i]);
        const int low = digit_value(digits[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        out += static_cast<char>(high * 16 + low);
    }
    return true;
}

}  // namespace db2lite_hex
