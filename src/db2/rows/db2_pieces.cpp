#include "db2/rows/db2_pieces.h"

#include <cstring>

std::int32_t db2_pieces::add(std::size_t row, std::size_t column, const void* data,
                             std::size_t bytes, SQLLEN put_length, bool wide_terminator) {
    const std::size_t offset = (bytes_.size() + 7) & ~static_cast<std::size_t>(7);
    const std::size_t terminator = wide_terminator ? sizeof(char16_t) : 0;
    bytes_.resize(offset + bytes + terminator);
    if (bytes != 0) {
        std::memcpy(bytes_.data() + offset, data, bytes);
    }
    if (terminator != 0) {
        std::memset(bytes_.data() + offset + bytes, 0, terminator);
    }
    pieces_.push_back(piece{row, column, offset, bytes + terminator, put_length});
    return static_cast<std::int32_t>(pieces_.size() - 1);
}

void db2_pieces::drop_from(std::size_t count) noexcept {
    if (count >= pieces_.size()) {
        return;
    }
    pieces_.resize(count);
    bytes_.resize(count == 0 ? 0 : pieces_.back().offset + pieces_.back().bytes);
}

void db2_pieces::clear() noexcept {
    pieces_.clear();
    bytes_.clear();
}
