#include "dao/jet/format/jet_table_definition.h"

#include <algorithm>

#include "dao/jet/format/jet_byte_reader.h"
#include "dao/jet/format/jet_code_page.h"

namespace {

// Offsets of the table definition block and the sizes of its repeated entries.
struct tdef_layout {
    std::size_t row_count;
    std::size_t table_type;
    std::size_t max_columns;
    std::size_t variable_columns;
    std::size_t column_count;
    std::size_t logical_index_count;
    std::size_t real_index_count;
    std::size_t real_index_start;
    std::size_t real_index_header_size;  // the per-real-index block before the columns
    std::size_t column_entry_size;
    std::size_t column_number;
    std::size_t column_var_index;
    std::size_t column_flags;
    std::size_t column_extra_flags;  // 0 when the format has none
    std::size_t column_precision;    // 0 when the format has none
    std::size_t column_fixed_offset;
    std::size_t column_length;
    std::size_t name_length_size;
    std::size_t real_index_entry_size;
    std::size_t real_index_columns;  // offset of the ten (column, order) pairs
    std::size_t real_index_flags;
    std::size_t logical_index_entry_size;
    std::size_t logical_index_base;  // offset of the index number within the entry
    std::size_t usage_map;           // page and row of the map of the table's data pages
    std::size_t free_space_map;
};

constexpr tdef_layout jet3_layout{12, 20, 21, 23, 25, 27, 31, 43, 8,  18, 1,  3, 13,
                                  0,  0,  14, 16, 1,  39, 0,  38, 20, 0,  35, 39};
constexpr tdef_layout jet4_layout{16, 40, 41, 43, 45, 47, 51, 63, 12, 25, 5,  7, 15,
                                  16, 11, 21, 23, 2,  52, 4,  46, 28, 4,  55, 59};

constexpr std::size_t index_column_slots = 10;
constexpr std::uint16_t no_column = 0xFFFF;
constexpr std::uint8_t ascending_order = 0x01;

// Reads a name at the cursor and moves past it; false when it runs past the end.
bool read_name(const jet_byte_reader& in, std::size_t& cursor, const tdef_layout& layout, bool jet3,
               const jet_code_page& code_page, std::u16string& name) {
    if (!in.has(cursor, layout.name_length_size)) {
        return false;
    }
    const std::size_t length = layout.name_length_size == 1 ? in.u8(cursor) : in.u16(cursor);
    cursor += layout.name_length_size;
    if (!in.has(cursor, length)) {
        return false;
    }
    if (jet3) {
        code_page.decode(in.at(cursor), length, name);
    } else {
        name.resize(length / 2);
        for (std::size_t i = 0; i < name.size(); ++i) {
            name[i] = static_cast<char16_t>(in.u16(cursor + 2 * i));
        }
    }
    cursor += length;
    return true;
}

}  // namespace

const jet_tdef_column* jet_table_definition::column_by_number(std::uint16_t number) const noexcept {
    for (const auto& column : columns) {
        if (column.number == number) {
            return &column;
        }
    }
    return nullptr;
}

std::optional<jet_table_definition> jet_parse_table_definition(std::span<const std::uint8_t> bytes,
                                                               bool jet3,
                                                               const jet_code_page& code_page) {
    const tdef_layout& layout = jet3 ? jet3_layout : jet4_layout;
    const jet_byte_reader in(bytes);
    if (!in.has(0, layout.real_index_start)) {
        return std::nullopt;
    }
    jet_table_definition definition;
    definition.row_count = in.u32(layout.row_count);
    definition.table_type = in.u8(layout.table_type);
    definition.max_columns = in.u16(layout.max_columns);
    definition.variable_columns = in.u16(layout.variable_columns);
    definition.usage_map = in.u32(layout.usage_map);
    definition.free_space_map = in.u32(layout.free_space_map);
    const std::size_t column_count = in.u16(layout.column_count);
    const std::size_t logical_count = in.u32(layout.logical_index_count);
    const std::size_t real_count = in.u32(layout.real_index_count);
    // Jet allows 255 columns and 32 indexes; anything far beyond is damage.
    if (column_count > 4096 || logical_count > 1024 || real_count > 1024) {
        return std::nullopt;
    }

    std::size_t cursor = layout.real_index_start + real_count * layout.real_index_header_size;
    if (!in.has(cursor, column_count * layout.column_entry_size)) {
        return std::nullopt;
    }
    definition.columns.resize(column_count);
    for (auto& column : definition.columns) {
        column.type = in.u8(cursor);
        column.number = in.u16(cursor + layout.column_number);
        column.var_index = in.u16(cursor + layout.column_var_index);
        column.flags = in.u8(cursor + layout.column_flags);
        if (layout.column_extra_flags != 0) {
            column.extra_flags = in.u8(cursor + layout.column_extra_flags);
        }
        if (layout.column_precision != 0) {
            column.precision = in.u8(cursor + layout.column_precision);
            column.scale = in.u8(cursor + layout.column_precision + 1);
        }
        column.fixed_offset = in.u16(cursor + layout.column_fixed_offset);
        column.length = in.u16(cursor + layout.column_length);
        cursor += layout.column_entry_size;
    }
    for (auto& column : definition.columns) {
        if (!read_name(in, cursor, layout, jet3, code_page, column.name)) {
            return std::nullopt;
        }
    }

    if (!in.has(cursor, real_count * layout.real_index_entry_size)) {
        return std::nullopt;
    }
    definition.real_indexes.resize(real_count);
    for (auto& index : definition.real_indexes) {
        for (std::size_t slot = 0; slot < index_column_slots; ++slot) {
            const std::size_t at = cursor + layout.real_index_columns + slot * 3;
            const std::uint16_t number = in.u16(at);
            if (number != no_column) {
                index.columns.push_back({number, in.u8(at + 2) != ascending_order});
            }
        }
        index.flags = in.u8(cursor + layout.real_index_flags);
        cursor += layout.real_index_entry_size;
    }

    if (!in.has(cursor, logical_count * layout.logical_index_entry_size)) {
        return std::nullopt;
    }
    definition.logical_indexes.resize(logical_count);
    for (auto& index : definition.logical_indexes) {
        const std::size_t at = cursor + layout.logical_index_base;
        index.number = in.u32(at);
        index.real_index = in.u32(at + 4);
        index.related_index = static_cast<std::int32_t>(in.u32(at + 9));
        index.related_table_page = in.u32(at + 13);
        index.type = in.u8(at + 19);
        cursor += layout.logical_index_entry_size;
    }
    for (auto& index : definition.logical_indexes) {
        if (!read_name(in, cursor, layout, jet3, code_page, index.name)) {
            return std::nullopt;
        }
        if (index.real_index >= real_count) {
            return std::nullopt;
        }
    }

    std::stable_sort(
        definition.columns.begin(), definition.columns.end(),
        [](const jet_tdef_column& a, const jet_tdef_column& b) { return a.number < b.number; });
    return definition;
}
