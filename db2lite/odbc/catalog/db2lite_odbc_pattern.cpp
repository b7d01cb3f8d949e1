// Matching ODBC search patterns.
#include "odbc/catalog/db2lite_odbc_pattern.h"

namespace {

// Bytes of the UTF-8 character starting at `text[at]`.
std::size_t char_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t n =
        lead < 0x80 ? 1 : (lead >= 0xF0 ? 4 : (lead >= 0xE0 ? 3 : (lead >= 0xC0 ? 2 : 1)));
    return at + n <= text.size() ? n : text.size() - at;
}

bool matches(std::string_view p, std::size_t pi, std::string_view t, std::size_t ti) {
    while (pi < p.size()) {
        const char c = p[pi];
        if (c == '%') {
            while (pi < p.size() && p[pi] == '%') {
                ++pi;
            }
            if (pi == p.size()) {
                return true;
            }
            for (std::size_t k = ti; k <= t.size(); k += (k < t.size() ? char_length(t, k) : 1)) {
                if (matches(p, pi, t, k)) {
                    return true;
                }
            }
            return false;
        }
        if (ti >= t.size()) {
            return false;
        }
        if (c == '_') {
            ++pi;
            ti += char_length(t, ti);
            continue;
        }
        if (c == '\\' && pi + 1 < p.size()) {
            ++pi;
        }
        if (p[pi] != t[ti]) {
            return false;
        }
        ++pi;
        ++ti;
    }
    return ti == t.size();
}

}  // namespace

bool db2lite_pattern_matches(std::string_view pattern, std::string_view text) {
    return matches(pattern, 0, text, 0);
}
