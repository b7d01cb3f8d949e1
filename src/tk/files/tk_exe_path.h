#pragma once

#include <string>

// Full path of the running executable: narrow in the locale's character set, and UTF-16.
std::string tk_executable_path();
std::u16string tk_executable_wpath();
