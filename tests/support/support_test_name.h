#pragma once

#include <cctype>
#include <string>
#include <string_view>

// A text made fit for the name of a parameterised test (letters, digits and underscores
// only): every other character becomes an underscore, and an empty text becomes "empty".
inline std::string test_name(std::string_view text) {
    if (text.empty()) {
        return "empty";
    }
    std::string name(text);
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}
