#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "db2/cli/db2_cli.h"

// The large-object values of the rows waiting for the next array execution. They do not
// fit a column's block: each is kept here whole and sent with SQLPutData when the server
// asks for it at execution, in the order they were stored (row by row, column by column).
class db2_pieces {
  public:
    struct piece {
        std::size_t row;
        std::size_t column;
        std::size_t offset;
        std::size_t bytes;
        SQLLEN put_length;
    };

    // Stores a copy of the value (with a wide terminator when asked) and returns its index.
    std::int32_t add(std::size_t row, std::size_t column, const void* data, std::size_t bytes,
                     SQLLEN put_length, bool wide_terminator);
    std::size_t size() const noexcept { return pieces_.size(); }
    const piece& operator[](std::size_t index) const noexcept { return pieces_[index]; }
    // The stored bytes of a piece.
    unsigned char* data(const piece& stored) noexcept { return bytes_.data() + stored.offset; }
    // Pieces from the count-th on are dropped (a record that could not be stored).
    void drop_from(std::size_t count) noexcept;
    void clear() noexcept;

  private:
    std::vector<piece> pieces_;
    std::vector<unsigned char> bytes_;
};
