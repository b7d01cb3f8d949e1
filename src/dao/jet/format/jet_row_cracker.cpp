#include "dao/jet/format/jet_row_cracker.h"

#include "dao/jet/format/jet_byte_reader.h"
#include "dao/jet/format/jet_definition_check.h"
#include "dao/jet/format/jet_table_definition.h"

namespace {

constexpr std::uint8_t calculated_column = 0xC0;

}  // namespace

jet_row_cracker::jet_row_cracker(const jet_table_definition& definition, bool jet3)
    : definition_(definition), jet3_(jet3) {
    const std::size_t count_size = jet3 ? 1 : 2;
    plans_.reserve(definition.columns.size());
    for (const jet_tdef_column& column : definition.columns) {
        column_plan plan;
        plan.number = column.number;
        plan.var_index = column.var_index;
        plan.boolean = column.type == jet_column_type::boolean;
        plan.fixed = (column.flags & jet_column_flag::fixed) != 0;
        plan.fixed_start = count_size + column.fixed_offset;
        plan.fixed_end = plan.fixed_start + column.length;
        // Calculated columns wrap their result, and Decimal may keep more than it declares.
        const bool calculated = (column.extra_flags & calculated_column) != 0;
        if (!calculated && column.type != jet_column_type::numeric) {
            plan.exact_size = jet_fixed_type_size(column.type);
        }
        plans_.push_back(plan);
    }
}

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
    const std::uint8_t* null_mask = row.data() + shape.null_mask_offset;
    values.resize(plans_.size());
    for (std::size_t i = 0; i < plans_.size(); ++i) {
        const column_plan& plan = plans_[i];
        jet_cracked_value& value = values[i];
        value = jet_cracked_value{};
        // A null bit the row does not hold (a column added after it was written) is NULL.
        const bool has_null_bit = plan.number < shape.column_count;
        value.is_null =
            !has_null_bit || (null_mask[plan.number / 8] & (1u << (plan.number % 8))) == 0;
        if (plan.boolean) {
            continue;
        }
        const bool held = plan.fixed ? has_null_bit : plan.var_index < shape.variable_count;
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
        const std::size_t start = plan.fixed ? plan.fixed_start : offsets_[plan.var_index];
        const std::size_t end = plan.fixed ? plan.fixed_end : offsets_[plan.var_index + 1];
        if (start < shape.value_start || end < start || end > shape.value_end) {
            return {jet_row_fault::outside, i};
        }
        if (plan.exact_size != 0 && end - start != plan.exact_size) {
            return {jet_row_fault::wrong_length, i};
        }
        value.offset = start;
        value.size = end - start;
    }
    return {};
}
