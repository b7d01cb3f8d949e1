// The one door every page of an Access file passes through on its way to a reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dao/jet/format/jet_page_cipher.h"

// Reads whole pages of one open file, undoing Jet's page encoding where the file has one:
// a Jet 3 or Jet 4 file whose page 0 holds an encoding key keeps every other page masked
// with RC4 under that key xor'ed with the page's number. Page 0 itself is read by the file
// check, never here.
//
// Reads are positioned (pread) and keep no state, so one source serves every cursor of a
// database, on any thread; each caller brings its own buffer.
class jet_page_source {
  public:
    // Null when the file cannot be opened; errno then says why. page_count is fixed here:
    // pages past it are never read, whatever the file grows to.
    // An encrypted file's cipher, when there is one, takes the place of Jet's encoding.
    static std::unique_ptr<jet_page_source> open(
        const std::string& path, std::size_t page_size, std::uint32_t encoding_key,
        std::shared_ptr<const jet_page_cipher> cipher = nullptr);
    ~jet_page_source();

    jet_page_source(const jet_page_source&) = delete;
    jet_page_source& operator=(const jet_page_source&) = delete;

    std::size_t page_size() const noexcept { return page_size_; }
    std::uint32_t page_count() const noexcept { return page_count_; }

    // The page, decoded, in out (resized to the page size). False for page 0, a page past
    // the end, or a failed read.
    bool read(std::uint32_t page, std::vector<std::uint8_t>& out) const;

    // A table definition spread over its chain of pages, as one buffer: the first page
    // whole, then each continuation page without its 8-byte header. Empty when the first
    // page is not a table definition, or the chain loops, breaks or runs too long.
    std::vector<std::uint8_t> read_table_definition(std::uint32_t first_page) const;

  private:
    jet_page_source(int fd, std::size_t page_size, std::uint32_t page_count,
                    std::uint32_t encoding_key,
                    std::shared_ptr<const jet_page_cipher> cipher) noexcept
        : fd_(fd),
          page_size_(page_size),
          page_count_(page_count),
          encoding_key_(encoding_key),
          cipher_(std::move(cipher)) {}

    int fd_;
    std::size_t page_size_;
    std::uint32_t page_count_;
    std::uint32_t encoding_key_;
    std::shared_ptr<const jet_page_cipher> cipher_;
};
