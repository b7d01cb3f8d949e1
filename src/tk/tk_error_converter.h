#pragma once

#include <cstdint>
#include <map>
#include <string>

struct tk_error_entry {
    std::int32_t code;
    const char* text;
};

// Replaces the messages of known error codes by texts written for the user.
class tk_error_converter {
  public:
    tk_error_converter(size_t count, const tk_error_entry* table);

    // A code that occurs twice keeps its first text.
    void load_map(size_t count, const tk_error_entry* table);
    // Empty when the code is unknown.
    std::string convert(std::int32_t code) const;

  private:
    std::map<std::int32_t, std::string> texts_;
};
