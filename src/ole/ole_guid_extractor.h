#pragma once

#include <cstddef>
#include <string>

// Finds a GUID written after the word "guid" (or "GUID") in a text such as a connection
// string or a stored property.
class ole_guid_extractor {
  public:
    explicit ole_guid_extractor(std::u16string text);

    bool has_guid() const noexcept { return found_; }
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", or empty.
    std::u16string get_guid() const;
    // The 32 hexadecimal digits alone, or empty.
    std::u16string get_guid_digits() const;

  private:
    std::u16string text_;
    std::size_t position_ = std::u16string::npos;
    bool found_ = false;
};
