#pragma once

#include <string>
#include <string_view>

// Narrow text of the system (arguments, file names, messages) is in the character set of the
// process locale (nl_langinfo(CODESET), UTF-8 on most systems); wide text is UTF-16.
// Characters the narrow set cannot hold become '?'; bytes that are not valid in it become
// U+FFFD.
std::string tk_wide_to_ansi(std::u16string_view text);
std::u16string tk_ansi_to_wide(std::string_view text);
