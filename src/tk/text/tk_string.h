#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Blank trimming removes U+0020 only: tabs and other white space are part of the text.
std::string tk_trim(std::string_view text);
std::u16string tk_trim(std::u16string_view text);
std::u16string tk_trim_leading(std::u16string_view text);
std::u16string tk_trim_trailing(std::u16string_view text);

class tk_wstring {
  public:
    // Only the letters a to z change: names keep their accented letters as typed.
    static std::u16string to_upper(std::u16string_view text);
};

// Two uppercase hexadecimal digits per byte, then a terminating zero: `out` must hold
// 2 * count + 1 characters.
void tk_hex_dump(const unsigned char* bytes, std::size_t count, char* out);
