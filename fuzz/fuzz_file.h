#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// A file in memory (memfd) with a path the readers can open, rewritten for each input:
// the readers under test take paths, and the fuzzer must not wear out a disk.
class fuzz_file {
  public:
    fuzz_file();
    ~fuzz_file();
    fuzz_file(const fuzz_file&) = delete;
    fuzz_file& operator=(const fuzz_file&) = delete;

    // Replaces the file's contents.
    void write(std::span<const std::uint8_t> bytes) const;
    // Writes bytes at an offset, keeping the rest.
    void write_at(std::size_t offset, std::span<const std::uint8_t> bytes) const;
    const std::string& path() const noexcept { return path_; }

  private:
    int fd_;
    std::string path_;
};

// The bytes of a fixture file (fixtures/access/NAME or fixtures/corpus/NAME), found beside
// the project as the tests find them; the process ends when it is missing.
std::string fuzz_fixture_bytes(const std::string& relative_path);
