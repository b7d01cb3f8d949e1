#pragma once

// What the dao_ tests share: a private current directory (the engine writes its temporary
// system database there), an engine opened on a fixture, and values in the manifests'
// text forms.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dao/dao_database.h"
#include "dao/dao_engine.h"
#include "ole/ole_variant.h"
#include "tk/tk_utf.h"

namespace dao_test {

inline std::string fixtures_dir() {
    return MRV_FIXTURES_DIR;
}

inline std::string access_fixture(const std::string& file) {
    return fixtures_dir() + "/access/" + file;
}

// A fresh folder made current for the life of the object.
class scratch_dir {
  public:
    scratch_dir() {
        char pattern[] = "/tmp/dao_test_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        path_ = made;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~scratch_dir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The names of the folder's entries, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

inline std::u16string wide(const std::string& utf8) {
    return tk_utf8_to_utf16(utf8);
}
inline std::string utf8(const std::u16string& text) {
    return tk_utf16_to_utf8(text);
}

// An engine with every format's version loaded and an anonymous system database, as the
// source check runs it.
inline std::unique_ptr<dao_engine> make_engine(int version_key = 3) {
    auto engine = std::make_unique<dao_engine>();
    if (!engine->set_version_if(version_key)) {
        throw std::runtime_error("no engine");
    }
    engine->set_anonymous_sys_db();
    return engine;
}

inline std::string hex(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// An exact decimal text of an integer scaled by 10^scale: "-12.3400".
inline std::string scaled_text(bool negative, unsigned __int128 magnitude, int scale) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    while (static_cast<int>(digits.size()) <= scale) {
        digits.insert(digits.begin(), '0');
    }
    if (scale > 0) {
        digits.insert(digits.end() - scale, '.');
    }
    return (negative ? "-" : "") + digits;
}

inline std::string currency_text(const CY& value) {
    const bool negative = value.int64 < 0;
    const unsigned __int128 magnitude =
        negative ? static_cast<unsigned __int128>(-(static_cast<__int128>(value.int64)))
                 : static_cast<unsigned __int128>(value.int64);
    return scaled_text(negative, magnitude, 4);
}

inline std::string decimal_text(const DECIMAL& value) {
    const unsigned __int128 magnitude =
        (static_cast<unsigned __int128>(value.Hi32) << 64) | value.Lo64;
    return scaled_text((value.sign & DECIMAL_NEG) != 0 && magnitude != 0, magnitude, value.scale);
}

inline std::string date_text(const SYSTEMTIME& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth,
                  t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

inline std::string guid_text(const std::uint8_t* b) {
    char text[64];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                  b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

}  // namespace dao_test
