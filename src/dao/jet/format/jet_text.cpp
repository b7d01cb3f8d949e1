#include "dao/jet/format/jet_text.h"

#include "dao/jet/format/jet_code_page.h"

namespace {

void append_segment(const std::uint8_t* bytes, std::size_t begin, std::size_t end, bool compressed,
                    std::u16string& out) {
    if (compressed) {
        for (std::size_t i = begin; i < end; ++i) {
            out.push_back(bytes[i]);
        }
        return;
    }
    for (std::size_t i = begin; i + 1 < end; i += 2) {
        out.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
}

}  // namespace

void jet_decode_text(const std::uint8_t* bytes, std::size_t size, bool jet3,
                     const jet_code_page& code_page, std::u16string& out) {
    out.clear();
    if (size == 0) {
        return;
    }
    if (jet3) {
        code_page.decode(bytes, size, out);
        return;
    }
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        bool compressed = true;
        std::size_t start = 2;
        for (std::size_t i = 2; i < size; ++i) {
            if (bytes[i] == 0) {
                append_segment(bytes, start, i, compressed, out);
                compressed = !compressed;
                start = i + 1;
            }
        }
        append_segment(bytes, start, size, compressed, out);
        return;
    }
    out.resize(size / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
}
