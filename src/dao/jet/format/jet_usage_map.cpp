#include "dao/jet/format/jet_usage_map.h"

#include "dao/jet/format/jet_byte_reader.h"

namespace {

constexpr std::uint8_t inline_map = 0;
constexpr std::uint8_t reference_map = 1;
constexpr std::uint8_t bitmap_page = 0x05;
constexpr std::size_t inline_header = 5;  // the type, then the first page number
constexpr std::size_t bitmap_page_header = 4;
constexpr std::uint16_t offset_mask = 0x1FFF;

bool add_bits(std::span<const std::uint8_t> bits, std::uint64_t first_page,
              std::uint32_t page_count, std::vector<std::uint32_t>& pages) {
    for (std::size_t byte = 0; byte < bits.size(); ++byte) {
        if (bits[byte] == 0) {
            continue;
        }
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((bits[byte] & (1u << bit)) == 0) {
                continue;
            }
            const std::uint64_t page = first_page + byte * 8 + bit;
            if (page == 0 || page >= page_count) {
                return false;
            }
            pages.push_back(static_cast<std::uint32_t>(page));
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> jet_usage_map_pages(std::span<const std::uint8_t> map,
                                                              std::size_t page_size,
                                                              std::uint32_t page_count,
                                                              const jet_page_reader& read_page) {
    const jet_byte_reader in(map);
    if (map.empty()) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> pages;
    if (map[0] == inline_map) {
        if (!in.has(0, inline_header) ||
            !add_bits(map.subspan(inline_header), in.u32(1), page_count, pages)) {
            return std::nullopt;
        }
        return pages;
    }
    if (map[0] != reference_map || page_size <= bitmap_page_header) {
        return std::nullopt;
    }
    const std::uint64_t pages_per_bitmap = (page_size - bitmap_page_header) * 8;
    std::vector<std::uint8_t> bitmap;
    for (std::size_t entry = 0; 1 + (entry + 1) * 4 <= map.size(); ++entry) {
        const std::uint32_t map_page = in.u32(1 + entry * 4);
        if (map_page == 0) {
            continue;
        }
        // A bitmap beyond the file's pages could only mark pages beyond it.
        if (entry * pages_per_bitmap >= page_count) {
            return std::nullopt;
        }
        if (map_page >= page_count || !read_page(map_page, bitmap) || bitmap.size() != page_size ||
            bitmap[0] != bitmap_page) {
            return std::nullopt;
        }
        if (!add_bits(std::span<const std::uint8_t>(bitmap).subspan(bitmap_page_header),
                      entry * pages_per_bitmap, page_count, pages)) {
            return std::nullopt;
        }
    }
    return pages;
}

bool jet_page_row(std::span<const std::uint8_t> page, bool jet3, std::uint32_t row,
                  std::size_t& offset, std::size_t& size, std::uint16_t& flags) {
    const std::size_t row_count_offset = jet3 ? 8 : 12;
    const jet_byte_reader in(page);
    if (!in.has(row_count_offset, 2) || row >= in.u16(row_count_offset) ||
        !in.has(row_count_offset + 2 + std::size_t{row} * 2, 2)) {
        return false;
    }
    const std::uint16_t start = in.u16(row_count_offset + 2 + std::size_t{row} * 2);
    // A row ends where the row before it in the table starts (rows fill the page from its
    // end), the first row at the end of the page.
    const std::size_t end =
        row == 0 ? page.size() : in.u16(row_count_offset + std::size_t{row} * 2) & offset_mask;
    offset = start & offset_mask;
    flags = static_cast<std::uint16_t>(start & ~offset_mask);
    if (offset > end || end > page.size() || offset < row_count_offset + 2) {
        return false;
    }
    size = end - offset;
    return true;
}
