// UTF-8 and UTF-16 conversions, written for the per-value path: no allocation when the
// caller's buffer suffices.
#include "engine/values/db2lite_utf.h"

#include <cstdint>

namespace db2lite_utf {

namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one code point from valid-or-not UTF-8 at `p` (p < end); advances `p`.
char32_t decode(const unsigned char*& p, const unsigned char* end) {
    const unsigned char lead = *p++;
    if (lead < 0x80) {
        return lead;
    }
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        return replacement;
    }
    for (int i = 0; i < extra; ++i) {
        if (p == end || (*p & 0xC0) != 0x80) {
            return replacement;
        }
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return replacement;
    }
    return cp;
}

void put_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool append_utf8_impl(std::u16string_view text, std::string& out, bool replace_invalid) {
    const std::size_t start = out.size();
    // ASCII needs one byte per unit and most text is ASCII: size for that, grow if not.
    out.resize(start + text.size());
    char* dst = out.data() + start;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] < 0x80) {
        dst[i] = static_cast<char>(text[i]);
        ++i;
    }
    if (i == n) {
        return true;
    }
    out.resize(start + i);
    bool valid = true;
    while (i < n) {
        char32_t cp = text[i++];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i < n && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00);
            } else {
                valid = false;
                if (!replace_invalid) {
                    return false;
                }
                cp = replacement;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            valid = false;
            if (!replace_invalid) {
                return false;
            }
            cp = replacement;
        }
        put_utf8(cp, out);
    }
    return valid;
}

}  // namespace

bool append_utf8(std::u16string_view text, std::string& out) {
    return append_utf8_impl(text, out, false);
}

std::string to_utf8(std::u16string_view text) {
    std::string out;
    append_utf8_impl(text, out, true);
    return out;
}

void append_utf16(std::string_view text, std::u16string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    out.reserve(out.size() + text.size());
    while (p < end) {
        if (*p < 0x80) {
            out += static_cast<char16_t>(*p++);
            continue;
        }
        const char32_t cp = decode(p, end);
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
}

std::u16string to_utf16(std::string_view text) {
    std::u16string out;
    append_utf16(text, out);
    return out;
}

std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) {
            units += (b >= 0xF0) ? 2 : 1;
        }
    }
    return units;
}

bool is_valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const unsigned char* before = p;
        const char32_t cp = decode(p, end);
        if (cp == replacement) {
            // A genuine U+FFFD is three bytes EF BF BD; anything else decoding to it is bad.
            if (p - before != 3 || before[0] != 0xEF || before[1] != 0xBF || before[2] != 0xBD) {
                return false;
            }
        }
    }
    return true;
}

bounded_result utf8_to_utf16_bounded(std::string_view text, char16_t* out, std::size_t capacity) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    std::size_t written = 0;
    std::size_t total = 0;
    bool full = false;
    while (p < end) {
        char32_t cp = *p < 0x80 ? *p++ : decode(p, end);
        const std::size_t units = cp >= 0x10000 ? 2 : 1;
        if (!full && written + units <= capacity) {
            if (units == 2) {
                out[written] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                out[written + 1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                out[written] = static_cast<char16_t>(cp);
            }
            written += units;
        } else {
            full = true;
        }
        total += units;
    }
    return {written, total};
}

}  // namespace db2lite_utf
