#pragma once

#include <string>

// Overwrites a secret's characters before the string lets them go, so that a password does
// not linger in freed memory (and in a core or swap) after its last use. The string is
// left empty.
void tk_wipe(std::string& secret) noexcept;
void tk_wipe(std::u16string& secret) noexcept;
