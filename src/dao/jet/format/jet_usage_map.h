#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// Reads one page of the file into the buffer (as the reader decodes it); false when the
// page cannot be read.
using jet_page_reader = std::function<bool(std::uint32_t page, std::vector<std::uint8_t>& out)>;

// The pages a usage map marks, in ascending order. A map is either a bitmap kept in its
// own bytes (type 0: a first page number, then one bit a page) or a list of bitmap pages
// (type 1: page numbers of pages of type 0x05, each a bitmap of the pages after the
// previous ones). Nullopt when the map is damaged: an unknown type, a map too short for
// its type, a page number that is page 0 or lies beyond the file's page_count, a bitmap
// page that cannot be read or is not one. What a damaged map would send a reader to is
// never followed.
std::optional<std::vector<std::uint32_t>> jet_usage_map_pages(std::span<const std::uint8_t> map,
                                                              std::size_t page_size,
                                                              std::uint32_t page_count,
                                                              const jet_page_reader& read_page);

// The bytes of one row of a page as the page's row table gives them: the row's offset
// and length, false when the row is not on the page or its bounds lie outside it. The
// flags of the offset (0x4000 points elsewhere, 0x8000 moved or deleted) are returned in
// flags; the offset has them removed.
bool jet_page_row(std::span<const std::uint8_t> page, bool jet3, std::uint32_t row,
                  std::size_t& offset, std::size_t& size, std::uint16_t& flags);
