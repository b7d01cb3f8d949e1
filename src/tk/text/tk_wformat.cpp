#include "tk/text/tk_wformat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

enum class length_modifier { none, hh, h, l, ll, z, j, t, big_l };

void append_ascii(std::u16string& out, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        out += static_cast<char16_t>(static_cast<unsigned char>(*p));
    }
}

// Formats one numeric conversion through snprintf with the given narrow narrow_format.
template <class V>
void append_number(std::u16string& out, const char* narrow_format, V value) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, narrow_format, value);
    if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
        append_ascii(out, buffer);
        return;
    }
    if (n >= 0) {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::snprintf(big.data(), big.size(), narrow_format, value);
        big.resize(static_cast<size_t>(n));
        append_ascii(out, big.c_str());
    }
}

void pad(std::u16string& out, size_t field_length, int width, bool left) {
    if (width > 0 && static_cast<size_t>(width) > field_length) {
        const std::u16string fill(static_cast<size_t>(width) - field_length, u' ');
        if (left) {
            out += fill;
        } else {
            out.insert(out.size() - field_length, fill);
        }
    }
}

}  // namespace

std::u16string tk_vwformat(const char16_t* format, va_list args) {
    std::u16string out;
    if (format == nullptr) {
        return out;
    }
    for (const char16_t* p = format; *p != u'\0'; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        const char16_t* start = p++;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        std::string narrow_format = "%";
        bool left = false;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
            left = left || *p == u'-';
            narrow_format += static_cast<char>(*p++);
        }
        int width = -1;
        if (*p == u'*') {
            width = va_arg(args, int);
            if (width < 0) {
                left = true;
                width = -width;
                narrow_format += '-';
            }
            narrow_format += std::to_string(width);
            ++p;
        } else if (*p >= u'0' && *p <= u'9') {
            width = 0;
            while (*p >= u'0' && *p <= u'9') {
                width = width * 10 + (*p - u'0');
                narrow_format += static_cast<char>(*p++);
            }
        }
        int precision = -1;
        if (*p == u'.') {
            ++p;
            precision = 0;
            if (*p == u'*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    precision = precision * 10 + (*p - u'0');
                    ++p;
                }
            }
            if (precision >= 0) {
                narrow_format += '.' + std::to_string(precision);
            }
        }
        length_modifier length = length_modifier::none;
        if (*p == u'h') {
            length = p[1] == u'h' ? (++p, length_modifier::hh) : length_modifier::h;
            ++p;
        } else if (*p == u'l') {
            length = p[1] == u'l' ? (++p, length_modifier::ll) : length_modifier::l;
            ++p;
        } else if (*p == u'z') {
            length = length_modifier::z;
            ++p;
        } else if (*p == u'j') {
            length = length_modifier::j;
            ++p;
        } else if (*p == u't') {
            length = length_modifier::t;
            ++p;
        } else if (*p == u'L') {
            length = length_modifier::big_l;
            ++p;
        }
        const char16_t conversion = *p;
        switch (conversion) {
            case u's': {
                const char16_t* text = va_arg(args, const char16_t*);
                if (text == nullptr) {
                    text = u"(null)";
                }
                size_t n = std::char_traits<char16_t>::length(text);
                if (precision >= 0 && static_cast<size_t>(precision) < n) {
                    n = static_cast<size_t>(precision);
                }
                out.append(text, n);
                pad(out, n, width, left);
                break;
            }
            case u'c': {
                out += static_cast<char16_t>(va_arg(args, int));
                pad(out, 1, width, left);
                break;
            }
            case u'd':
            case u'i':
            case u'u':
            case u'x':
            case u'X':
            case u'o': {
                const bool is_signed = conversion == u'd' || conversion == u'i';
                switch (length) {
                    case length_modifier::l:
                        narrow_format += 'l';
                        break;
                    case length_modifier::ll:
                        narrow_format += "ll";
                        break;
                    case length_modifier::z:
                        narrow_format += 'z';
                        break;
                    case length_modifier::j:
                        narrow_format += 'j';
                        break;
                    case length_modifier::t:
                        narrow_format += 't';
                        break;
                    default:
                        break;
                }
                narrow_format += static_cast<char>(conversion);
                switch (length) {
                    case length_modifier::l:
                        is_signed ? append_number(out, narrow_format.c_str(), va_arg(args, long))
                                  : append_number(out, narrow_format.c_str(),
                                                  va_arg(args, unsigned long));
                        break;
                    case length_modifier::ll:
                        is_signed
                            ? append_number(out, narrow_format.c_str(), va_arg(args, long long))
                            : append_number(out, narrow_format.c_str(),
                                            va_arg(args, unsigned long long));
                        break;
                    case length_modifier::z:
                    case length_modifier::t:
                        append_number(out, narrow_format.c_str(), va_arg(args, size_t));
                        break;
                    case length_modifier::j:
                        is_signed
                            ? append_number(out, narrow_format.c_str(), va_arg(args, intmax_t))
                            : append_number(out, narrow_format.c_str(), va_arg(args, uintmax_t));
                        break;
                    case length_modifier::hh: {
                        const int value = va_arg(args, int);
                        is_signed ? append_number(out, narrow_format.c_str(),
                                                  static_cast<signed char>(value))
                                  : append_number(
                                        out, narrow_format.c_str(),
                                        static_cast<unsigned>(static_cast<unsigned char>(value)));
                        break;
                    }
                    case length_modifier::h: {
                        const int value = va_arg(args, int);
                        is_signed ? append_number(out, narrow_format.c_str(),
                                                  static_cast<int>(static_cast<short>(value)))
                                  : append_number(
                                        out, narrow_format.c_str(),
                                        static_cast<unsigned>(static_cast<unsigned short>(value)));
                        break;
                    }
                    default:
                        is_signed
                            ? append_number(out, narrow_format.c_str(), va_arg(args, int))
                            : append_number(out, narrow_format.c_str(), va_arg(args, unsigned));
                        break;
                }
                break;
            }
            case u'e':
            case u'E':
            case u'f':
            case u'F':
            case u'g':
            case u'G':
            case u'a':
            case u'A': {
                if (length == length_modifier::big_l) {
                    narrow_format += 'L';
                    narrow_format += static_cast<char>(conversion);
                    append_number(out, narrow_format.c_str(), va_arg(args, long double));
                } else {
                    narrow_format += static_cast<char>(conversion);
                    append_number(out, narrow_format.c_str(), va_arg(args, double));
                }
                break;
            }
            case u'p': {
                append_number(out, "%p", va_arg(args, void*));
                break;
            }
            default:
                // Unknown conversion: keep the text as written.
                out.append(start, static_cast<size_t>(p - start) + (conversion != u'\0' ? 1 : 0));
                if (conversion == u'\0') {
                    return out;
                }
                break;
        }
    }
    return out;
}

std::u16string tk_wformat(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string out = tk_vwformat(format, args);
    va_end(args);
    return out;
}
