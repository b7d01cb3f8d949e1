#pragma once

// What the jet_ tests share: the fixtures (support_fixtures.h) and scratch files of given
// bytes, damaged copies of them for the most part.

#include <cstdint>
#include <string>
#include <vector>

#include "support_fixtures.h"
#include "support_temp_folder.h"

// A file holding the bytes, in a folder of its own that goes with the object.
class scratch_file {
  public:
    explicit scratch_file(const std::vector<std::uint8_t>& bytes)
        : path_(folder_.write("scratch", std::string(bytes.begin(), bytes.end()))) {}

    const std::string& path() const { return path_; }

  private:
    temp_folder folder_{"jet_test"};
    std::string path_;
};

// The first COUNT bytes of BYTES.
inline std::vector<std::uint8_t> first_bytes(const std::vector<std::uint8_t>& bytes,
                                             std::size_t count) {
    return std::vector<std::uint8_t>(bytes.begin(),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(count));
}
