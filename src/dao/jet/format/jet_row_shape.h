#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct jet_table_definition;

// What a stored row says about itself, read from its own bytes: how many columns it was
// written with (a row written before columns were added holds fewer), how many of them
// are variable-length, where its values end (its offset table and null mask follow), and
// its null mask. A reader checks these before it takes a value from the row.
struct jet_row_shape {
    std::size_t column_count = 0;
    std::size_t variable_count = 0;
    // The values lie in [value_start, value_end) of the row.
    std::size_t value_start = 0;
    std::size_t value_end = 0;
    std::size_t null_mask_offset = 0;

    // Whether the row holds a null bit for the column of this number, and whether that
    // bit says the column has a value.
    bool has_null_bit(std::uint16_t column_number) const noexcept {
        return column_number < column_count;
    }
};

// Nullopt when the row cannot be a row of this table: it declares more columns than the
// table ever had or more variable-length columns than it has, or its null mask and offset
// table do not fit in its bytes.
std::optional<jet_row_shape> jet_read_row_shape(std::span<const std::uint8_t> row, bool jet3,
                                                const jet_table_definition& definition);

// The null bit of a column that the row holds (has_null_bit): true when it has a value.
bool jet_row_has_value(std::span<const std::uint8_t> row, const jet_row_shape& shape,
                       std::uint16_t column_number);
