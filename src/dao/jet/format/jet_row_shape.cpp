#include "dao/jet/format/jet_row_shape.h"

#include "dao/jet/format/jet_byte_reader.h"
#include "dao/jet/format/jet_table_definition.h"

std::optional<jet_row_shape> jet_read_row_shape(std::span<const std::uint8_t> row, bool jet3,
                                                const jet_table_definition& definition) {
    const jet_byte_reader in(row);
    const std::size_t count_size = jet3 ? 1 : 2;
    if (!in.has(0, count_size)) {
        return std::nullopt;
    }
    jet_row_shape shape;
    shape.column_count = jet3 ? in.u8(0) : in.u16(0);
    // The highest column count counts deleted columns too, so older rows fit within it.
    if (shape.column_count == 0 || shape.column_count > definition.max_columns) {
        return std::nullopt;
    }
    const std::size_t mask_size = (shape.column_count + 7) / 8;
    if (!in.has(count_size, mask_size)) {
        return std::nullopt;
    }
    shape.null_mask_offset = row.size() - mask_size;
    shape.value_start = count_size;
    shape.value_end = shape.null_mask_offset;
    if (definition.variable_columns == 0) {
        return shape;
    }
    // Before the null mask: the count of variable-length columns, and before it their
    // offsets (one more than the count: the last marks the end of the values).
    if (shape.value_end < count_size + count_size) {
        return std::nullopt;
    }
    shape.variable_count = jet3 ? in.u8(shape.value_end - 1) : in.u16(shape.value_end - count_size);
    if (shape.variable_count > shape.column_count ||
        shape.variable_count > definition.variable_columns) {
        return std::nullopt;
    }
    std::size_t table_size = count_size + (shape.variable_count + 1) * count_size;
    // Jet 3 keeps one-byte offsets, with a jump table of one byte per 256 bytes of row for
    // their high bytes; its last entry may be a dummy that holds no offset.
    const std::size_t jumps = jet3 ? (row.size() - 1) / 256 : 0;
    if (shape.value_end < count_size + table_size + jumps) {
        return std::nullopt;
    }
    shape.value_end -= table_size + (jumps > 0 ? jumps - 1 : 0);
    return shape;
}

bool jet_row_has_value(std::span<const std::uint8_t> row, const jet_row_shape& shape,
                       std::uint16_t column_number) {
    const std::size_t byte = shape.null_mask_offset + column_number / 8;
    return byte < row.size() && (row[byte] & (1u << (column_number % 8))) != 0;
}
