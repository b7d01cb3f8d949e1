#pragma once

#include <cstdarg>
#include <string>

// printf for UTF-16: the format is UTF-16, "%s" takes a const char16_t* and "%c" a
// UTF-16 code unit; every other conversion (with flags, width, precision and length
// modifiers) behaves as in printf.
std::u16string tk_wformat(const char16_t* format, ...);
std::u16string tk_vwformat(const char16_t* format, va_list args);
