#pragma once

#include <string>

// Writes the message to the trace log and, unless the settings are silent, to the standard
// error; then ends the process with exit code -1.
[[noreturn]] void fatal_exit(const std::string& message);
