#pragma once

#include <string>
#include <string_view>

// UTF-16 <-> UTF-8. Unpaired surrogates and invalid bytes become U+FFFD.
std::string tk_utf16_to_utf8(std::u16string_view text);
std::u16string tk_utf8_to_utf16(std::string_view text);
