#include "dao/jet/format/jet_row_cracker.h"

#include "dao/jet/format/jet_byte_reader.h"
#include "dao/jet/format/jet_definition_check.h"
#include "dao/jet/format/jet_table_definition.h"

namespace {

constexpr std::uint8_t calculated_column = 0xC0;

}  // namespace

jet_row_cracker::jet_row_cracker(const jet_table_definition& definition, bool jet3)
    : definition_(definition), jet3_(jet3) {}

bool jet_row_cracker::read_variable_offsets(std::span<const std::uint8_t> row,
                                            const jet_row_shape& shape) {
    const jet_byte_reader in(row);
    const std::size_t mask_size = row.size() - shape.null_mask_offset;
    const std::size_t count = shape.variable_count;
    offsets_.resize(count + 1);
    if (!jet3_) {
        // From the end: the null mask, the count of variable columns (two bytes), then one
        // two-byte offset per column and one for the end, the first column's last.
        const std::size_t tail = mask_size + 2 + (count + 1) * 2;
        if (row.size() < tail + 2) {
            return false;
        }
        for (std::size_t i = 0; i <= count; ++i) {
            offsets_[i] = in.u16(row.size() - mask_size - 4 - 2 * i);
        }
        return true;
    }
    // Jet 3 keeps one-byte offsets. Between them and the count lies a jump table, one byte
    // for each 256 bytes of row: each entry is the number of the first offset past another
    // 256 bytes. Its last entry is a dummy when the offsets themselves end below that mark.
    if (row.size() < mask_size + 2) {
        return false;
    }
    std::size_t jumps = (row.size() - 1) / 256;
    const std::size_t jump_table_end = row.size() - mask_size - 1;  // the count's byte
    if (jump_table_end < jumps + 1 + count) {
        return false;
    }
    const std::size_t first_offset = jump_table_end - jumps - 1;
    if ((first_offset - count) / 256 < jumps) {
        --jumps;
    }
    std::size_t jumps_used = 0;
    for (std::size_t i = 0; i <= count; ++i) {
        while (jumps_used < jumps && i == in.u8(jump_table_end - 1 - jumps_used)) {
            ++jumps_used;
        }
        offsets_[i] = in.u8(first_offset - i) + jumps_used * 256;
    }
    return true;
}

jet_crack_result jet_row_cracker::crack(std::span<const std::uint8_t> row,
                                        std::vector<jet_cracked_value>& values) {
    const std::optional<jet_row_shape> read = jet_read_row_shape(row, jet3_, definition_);
    if (!read || (read->variable_count > 0 && !read_variable_offsets(row, *read))) {
        return {jet_row_fault::shape, 0};
    }
    const jet_row_shape& shape = *read;
    const std::size_t count_size = jet3_ ? 1 : 2;
    const auto& columns = definition_.columns;
    values.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const jet_tdef_column& column = columns[i];
        jet_cracked_value& value = values[i];
        value = jet_cracked_value{};
        value.is_null =
            !shape.has_null_bit(column.number) || !jet_row_has_value(row, shape, column.number);
        if (column.type == jet_column_type::boolean) {
            continue;
        }
        const bool fixed = (column.flags & jet_column_flag::fixed) != 0;
        const bool held =
            fixed ? shape.has_null_bit(column.number) : column.var_index < shape.variable_count;
        if (!held) {
            if (!value.is_null) {
                return {jet_row_fault::no_place, i};
            }
            continue;
        }
        if (value.is_null) {
            // Nothing is read from a NULL value, wherever the row says it lies.
            continue;
        }
        std::size_t start = 0;
        std::size_t end = 0;
        if (fixed) {
            start = count_size + column.fixed_offset;
            end = start + column.length;
        } else {
            start = offsets_[column.var_index];
            end = offsets_[column.var_index + 1];
        }
        if (start < shape.value_start || end < start || end > shape.value_end) {
            return {jet_row_fault::outside, i};
        }
        const std::size_t type_size = jet_fixed_type_size(column.type);
        const bool calculated = (column.extra_flags & calculated_column) != 0;
        if (type_size != 0 && !calculated && column.type != jet_column_type::numeric &&
            end - start != type_size) {
            return {jet_row_fault::wrong_length, i};
        }
        value.offset = start;
        value.size = end - start;
    }
    return {};
}
