#pragma once

#include <string>
#include <string_view>

// Narrow text is in the process locale's character set; conversions stop at the first
// zero character, as the platform's string conversions do.
std::string ole_narrow(std::u16string_view text);
std::u16string ole_widen(std::string_view text);
