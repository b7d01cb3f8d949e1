// What a page source asks of an encrypted file's cipher.
#pragma once

#include <cstdint>
#include <span>

// Decrypts the pages of one file (page 0 is never encrypted), each from its own number:
// whatever the file's scheme, a page's key or initial vector is made from it, so pages can
// be read in any order. Decrypting keeps no state between calls and may run on any thread.
class jet_page_cipher {
  public:
    virtual ~jet_page_cipher() = default;
    virtual void decrypt(std::uint32_t page, std::span<std::uint8_t> bytes) const = 0;
};
