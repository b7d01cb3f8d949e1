#include "tk/text/tk_escape.h"

#include <cstdio>

std::string tk_escape_controls(std::string_view text, bool keep_line_breaks) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char code[8];
        if ((byte < 0x20 && !(keep_line_breaks && (byte == '\n' || byte == '\t'))) ||
            byte == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            out += code;
        } else if (byte == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned char>(text[i + 1]));
            out += code;
            ++i;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}
