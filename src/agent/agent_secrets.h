#pragma once

#include <optional>
#include <string>

// Where the agent's passwords come from besides the command line, whose arguments every
// local user can read in `ps`: the environment, or the terminal.

// The value of an environment variable, taken out of the environment (so that no program
// the agent starts inherits it); nothing when it is not set.
std::optional<std::string> agent_take_environment(const char* name);

// Asks at the controlling terminal with the prompt and reads one line without echo; nothing
// when the process has no terminal. The line feed is not part of the answer.
std::optional<std::string> agent_ask_at_terminal(const char* prompt);

// Overwrites the value of an argument in place ("--pswd=secret" becomes "--pswd=******"), so
// that the process's command line no longer shows it from this moment on.
void agent_hide_argument_value(char* argument, std::size_t prefix_length) noexcept;
