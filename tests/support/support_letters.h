#pragma once

#include <cstddef>
#include <string>

// A name of `count` letters, A to Z over and over, for the length limits of names.
inline std::u16string support_letters(std::size_t count) {
    std::u16string name;
    name.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        name.push_back(static_cast<char16_t>(u'A' + i % 26));
    }
    return name;
}
