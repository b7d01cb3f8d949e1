#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class jet_page_source;

// Memo and OLE values: a 12-byte header in the row (length, kind, pointer), the bytes
// either following it in the row, in one row of a long-value page, or in a chain of such
// rows. The whole value is read, at any length, through the database's page source.
class jet_long_value_reader {
  public:
    explicit jet_long_value_reader(const jet_page_source& pages);

    // field/size: the column's bytes in the row. False when the header or a page it
    // points to is damaged; the bytes read so far are then meaningless.
    bool read(const std::uint8_t* field, std::size_t size, std::vector<std::uint8_t>& out);

  private:
    // The bytes of one row of a long-value page, or false.
    bool find_row(std::uint32_t page_row, const std::uint8_t*& bytes, std::size_t& size);

    const jet_page_source& pages_;
    std::vector<std::uint8_t> page_;
    bool jet3_;
};
