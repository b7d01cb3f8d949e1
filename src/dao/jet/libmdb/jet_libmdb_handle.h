#pragma once

#include "dao/jet/libmdb/jet_libmdb.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One libmdb handle on one file: its own current page, so that two cursors never disturb
// each other. Opening, page reads and closing run with libmdb's output captured.
class jet_libmdb_handle {
  public:
    // Null when libmdb cannot open the file (the caller has checked it beforehand).
    static std::unique_ptr<jet_libmdb_handle> open(const std::string& path);
    ~jet_libmdb_handle();

    jet_libmdb_handle(const jet_libmdb_handle&) = delete;
    jet_libmdb_handle& operator=(const jet_libmdb_handle&) = delete;

    MdbHandle* get() const noexcept { return mdb_; }
    std::size_t page_size() const noexcept { return static_cast<std::size_t>(mdb_->fmt->pg_size); }
    std::uint32_t page_count() const noexcept { return page_count_; }

    // A page as libmdb decodes it (Jet 4's RC4 encoding removed), read into the handle's
    // second buffer so that a scan's current page stays where it is. False for a page
    // beyond the end of the file.
    bool read_page(std::uint32_t page, std::vector<std::uint8_t>& out) const;
    // A table definition spread over its chain of pages, as one buffer: the first page
    // whole, then each continuation page without its 8-byte header. Empty when the first
    // page is not a table definition or the chain is broken.
    std::vector<std::uint8_t> read_table_definition(std::uint32_t first_page) const;

  private:
    jet_libmdb_handle(MdbHandle* mdb, std::uint32_t page_count) noexcept
        : mdb_(mdb), page_count_(page_count) {}

    MdbHandle* mdb_;
    std::uint32_t page_count_;
};

// libmdb reads these variables; cleared once so that the environment cannot change how
// files are read.
void jet_clear_libmdb_environment();
