#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct UConverter;

// Decodes Jet 3 text, which is stored in the database's Windows code page (Jet 4 and later
// store UTF-16). Unknown code pages fall back to windows-1252, which Access used for them.
class jet_code_page {
  public:
    explicit jet_code_page(std::uint16_t code_page);
    ~jet_code_page();

    jet_code_page(const jet_code_page&) = delete;
    jet_code_page& operator=(const jet_code_page&) = delete;

    void decode(const std::uint8_t* bytes, std::size_t size, std::u16string& out) const;

  private:
    UConverter* converter_ = nullptr;
};
