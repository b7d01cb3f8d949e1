#include "dao/jet/format/jet_long_value.h"

#include <cstring>

#include "dao/jet/format/jet_byte_reader.h"
#include "dao/jet/format/jet_page_source.h"
#include "dao/jet/format/jet_usage_map.h"

namespace {

constexpr std::size_t header_size = 12;
constexpr std::uint8_t inline_value = 0x80;
constexpr char long_value_page_mark[4] = {'L', 'V', 'A', 'L'};
constexpr std::uint8_t single_page = 0x40;
// Access stores at most 1 GB in one value; more is a damaged length.
constexpr std::uint32_t max_value_size = 1u << 30;

std::uint32_t read_u32(const std::uint8_t* p) {
    return jet_byte_reader(std::span<const std::uint8_t>(p, 4)).u32(0);
}

}  // namespace

jet_long_value_reader::jet_long_value_reader(const jet_page_source& pages)
    : pages_(pages), jet3_(pages.page_size() == 2048) {}

bool jet_long_value_reader::find_row(std::uint32_t page_row, const std::uint8_t*& bytes,
                                     std::size_t& size) {
    const std::uint32_t page = page_row >> 8;
    const std::uint32_t row = page_row & 0xFF;
    // A long value lives on a data page marked as holding long values, never on a page of
    // a table's rows or on another kind of page.
    if (!pages_.read(page, page_) || page_[0] != 0x01 ||
        std::memcmp(page_.data() + 4, long_value_page_mark, 4) != 0) {
        return false;
    }
    std::size_t start = 0;
    std::uint16_t flags = 0;
    // A deleted or moved row holds no part of a value.
    if (!jet_page_row(page_, jet3_, row, start, size, flags) || flags != 0) {
        return false;
    }
    bytes = page_.data() + start;
    return true;
}

bool jet_long_value_reader::read(const std::uint8_t* field, std::size_t size,
                                 std::vector<std::uint8_t>& out) {
    out.clear();
    if (size < header_size) {
        return size == 0;
    }
    const std::uint32_t length = read_u32(field) & 0x00FFFFFF;
    const std::uint8_t kind = field[3];
    if (length > max_value_size) {
        return false;
    }
    if (kind & inline_value) {
        if (header_size + length != size) {
            return false;
        }
        out.assign(field + header_size, field + header_size + length);
        return true;
    }
    std::uint32_t page_row = read_u32(field + 4);
    const std::uint8_t* bytes = nullptr;
    std::size_t row_size = 0;
    if (kind & single_page) {
        if (!find_row(page_row, bytes, row_size) || row_size != length) {
            return false;
        }
        out.assign(bytes, bytes + length);
        return true;
    }
    // A chain: each row starts with the pointer to the next one. Each step consumes at
    // least one byte, so the chain cannot be longer than the value.
    out.reserve(length);
    std::size_t steps = 0;
    std::size_t last_take = 0;
    while (out.size() < length) {
        if (page_row == 0 || ++steps > length || !find_row(page_row, bytes, row_size) ||
            row_size < 4) {
            return false;
        }
        page_row = read_u32(bytes);
        const std::size_t take = std::min<std::size_t>(row_size - 4, length - out.size());
        last_take = take;
        out.insert(out.end(), bytes + 4, bytes + 4 + take);
        if (take == 0) {
            return false;
        }
    }
    // The chain ends with the value: its last row is used whole and points nowhere.
    return steps == 0 || (page_row == 0 && row_size - 4 == last_take);
}
