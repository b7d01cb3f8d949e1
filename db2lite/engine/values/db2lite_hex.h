// Bytes as DB2 writes them in hexadecimal.
#pragma once

#include <string>
#include <string_view>

// Bytes as hexadecimal digits, two a byte in upper case as DB2 writes them (X'..' constants,
// HEX, binary values read as characters), and digits read back into bytes.
namespace db2lite_hex {

// Writes the 2 * bytes.size() digits of `bytes` at `out`; returns the end.
char* write(std::string_view bytes, char* out);
void append(std::string_view bytes, std::string& out);
// The bytes `digits` spell, in place of `out`'s content; false for an odd number of digits
// or a character that is no hexadecimal digit.
bool decode(std::string_view digits, std::string& out);

}  // namespace db2lite_hex
