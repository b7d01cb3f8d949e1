#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class jet_code_page;

// Decodes stored text: Jet 3 in the database's code page; Jet 4 and later in UTF-16LE,
// or in Access's compressed form (marked FF FE) where runs of characters below U+0100 take
// one byte each and a zero byte switches between one-byte and two-byte runs. Surrogate
// pairs pass through untouched.
void jet_decode_text(const std::uint8_t* bytes, std::size_t size, bool jet3,
                     const jet_code_page& code_page, std::u16string& out);
