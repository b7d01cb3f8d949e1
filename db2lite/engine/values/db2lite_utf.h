// SQLite stores UTF-8, ODBC's wide calls speak UTF-16: the conversions between them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 (what SQLite stores) <-> UTF-16 (SQLWCHAR). These sit on the per-value path of
// inserts and fetches, so they append into caller-owned buffers and never allocate when
// the buffer is already large enough.
namespace db2lite_utf {

// Appends the UTF-8 form of `text`; false (with `out` partly written) when `text` holds an
// unpaired surrogate, which no UTF-8 text can represent.
bool append_utf8(std::u16string_view text, std::string& out);

// Appends the UTF-16 form of valid UTF-8 `text` (malformed bytes become U+FFFD).
void append_utf16(std::string_view text, std::u16string& out);
std::u16string to_utf16(std::string_view text);
std::string to_utf8(std::u16string_view text);  // unpaired surrogates become U+FFFD

// Code units the UTF-16 form of valid UTF-8 `text` takes.
std::size_t utf16_length(std::string_view text);

bool is_valid_utf8(std::string_view text);

struct bounded_result {
    std::size_t written;  // code units stored (without terminator)
    std::size_t total;    // code units the whole text takes
};

// Converts valid UTF-8 into at most `capacity` UTF-16 units, never splitting a surrogate
// pair, and reports the length of the whole text.
bounded_result utf8_to_utf16_bounded(std::string_view text, char16_t* out, std::size_t capacity);

}  // namespace db2lite_utf
