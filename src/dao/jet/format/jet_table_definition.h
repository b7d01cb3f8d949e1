#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class jet_code_page;

// Jet's own column type codes (the byte in the table definition).
namespace jet_column_type {
inline constexpr std::uint8_t boolean = 0x01;
inline constexpr std::uint8_t byte = 0x02;
inline constexpr std::uint8_t integer = 0x03;
inline constexpr std::uint8_t long_integer = 0x04;
inline constexpr std::uint8_t currency = 0x05;
inline constexpr std::uint8_t single = 0x06;
inline constexpr std::uint8_t double_float = 0x07;
inline constexpr std::uint8_t date_time = 0x08;
inline constexpr std::uint8_t binary = 0x09;
inline constexpr std::uint8_t text = 0x0A;
inline constexpr std::uint8_t ole = 0x0B;
inline constexpr std::uint8_t memo = 0x0C;
inline constexpr std::uint8_t guid = 0x0F;
inline constexpr std::uint8_t numeric = 0x10;
inline constexpr std::uint8_t complex = 0x12;
inline constexpr std::uint8_t big_int = 0x13;
inline constexpr std::uint8_t date_time_extended = 0x14;
}  // namespace jet_column_type

// The column flag byte of the table definition.
namespace jet_column_flag {
inline constexpr std::uint8_t fixed = 0x01;
inline constexpr std::uint8_t nullable = 0x02;
inline constexpr std::uint8_t auto_long = 0x04;
inline constexpr std::uint8_t replication = 0x10;
inline constexpr std::uint8_t auto_guid = 0x40;
inline constexpr std::uint8_t hyperlink = 0x80;
}  // namespace jet_column_flag

struct jet_tdef_column {
    std::uint8_t type = 0;
    // The column's number, deleted columns included: index entries refer to it.
    std::uint16_t number = 0;
    // The slot of a variable-length column in a row's offset table.
    std::uint16_t var_index = 0;
    std::uint16_t fixed_offset = 0;
    // Bytes in a row (0 for Memo and OLE).
    std::uint16_t length = 0;
    std::uint8_t flags = 0;
    // Jet 4 and later: bit 0 is "Unicode compression".
    std::uint8_t extra_flags = 0;
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
    std::u16string name;
};

struct jet_tdef_index_column {
    std::uint16_t column_number = 0;
    bool descending = false;
};

// A real index: the stored key, possibly shared by several logical indexes.
struct jet_tdef_real_index {
    std::vector<jet_tdef_index_column> columns;
    std::uint8_t flags = 0;  // 0x01 unique, 0x02 ignore nulls, 0x08 required
};

// A logical index: what Access lists as an Index of the table.
struct jet_tdef_logical_index {
    std::u16string name;
    std::uint32_t number = 0;
    std::uint32_t real_index = 0;
    std::uint8_t type = 0;  // 1 primary key, 2 foreign key
    std::int32_t related_index = -1;
    std::uint32_t related_table_page = 0;
};

struct jet_table_definition {
    std::uint32_t row_count = 0;
    std::uint8_t table_type = 0;  // 0x4E user table, 0x53 system table
    std::uint16_t max_columns = 0;
    std::uint16_t variable_columns = 0;
    // Where the maps of the table's pages lie: a page number shifted left by 8, or'ed with
    // the row on that page.
    std::uint32_t usage_map = 0;
    std::uint32_t free_space_map = 0;
    // In column-number order, which is the order Access lists the fields in.
    std::vector<jet_tdef_column> columns;
    std::vector<jet_tdef_real_index> real_indexes;
    std::vector<jet_tdef_logical_index> logical_indexes;

    const jet_tdef_column* column_by_number(std::uint16_t number) const noexcept;
};

// Parses the bytes of a table definition (all its pages joined). Jet 3 names are decoded
// with the code page; Jet 4 and later names are UTF-16. Nullopt when the bytes are
// inconsistent (a count or a length that runs past the end): a damaged definition.
std::optional<jet_table_definition> jet_parse_table_definition(std::span<const std::uint8_t> bytes,
                                                               bool jet3,
                                                               const jet_code_page& code_page);
