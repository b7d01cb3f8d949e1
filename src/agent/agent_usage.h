#pragma once

#include <string>

// The agent's usage text (no line feed after its last line).
std::string agent_usage_text(int major_version, int minor_version);
