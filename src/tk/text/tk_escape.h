#pragma once

#include <string>
#include <string_view>

// A message for the terminal with the control characters of the names inside it made
// visible: a name read from a file or a database cannot move the cursor, clear the screen
// or retitle the window. Bytes 00 to 1F (except line feed and tab) and 7F become \xNN;
// the UTF-8 forms of U+0080 to U+009F (C1 controls) become \u00NN. Everything else,
// including every other UTF-8 character, is kept. A name on its own (keep_line_breaks
// false) has its line feeds and tabs escaped too: one name is one line.
std::string tk_escape_controls(std::string_view text, bool keep_line_breaks = true);
