// Where each value of a stored row lies: the row cut into its columns' bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dao/jet/format/jet_row_shape.h"

struct jet_table_definition;

// One column's value in a row: its bytes [offset, offset + size) of the row, or NULL. For
// a Yes/No column, whose value is its null bit, is_null false means Yes.
struct jet_cracked_value {
    std::size_t offset = 0;
    std::size_t size = 0;
    bool is_null = true;
};

enum class jet_row_fault : std::uint8_t {
    none,
    // The row's counts, offset table or null mask cannot be those of a row of the table.
    shape,
    // The null mask says the column has a value, but the row keeps no place for it.
    no_place,
    // The column's bytes lie outside the row's values.
    outside,
    // A fixed-size value whose length is not its type's.
    wrong_length,
};

struct jet_crack_result {
    jet_row_fault fault = jet_row_fault::none;
    // The column at fault, as an index into the definition's columns.
    std::size_t column = 0;
};

// Cuts the rows of one table into values, checking every count and offset a row declares
// against its own bytes and the table's definition before a value is taken: a damaged row
// is refused, never read as other values. A column the row does not hold (one added after
// it was written) is NULL. Keeps its scratch space, so cracking allocates nothing once the
// first row is done.
class jet_row_cracker {
  public:
    // The definition must outlive the cracker.
    jet_row_cracker(const jet_table_definition& definition, bool jet3);

    // values: one per column of the definition, in its order.
    jet_crack_result crack(std::span<const std::uint8_t> row,
                           std::vector<jet_cracked_value>& values);

  private:
    // The start of each variable-length value the row holds, and the end of the last one,
    // into offsets_. False when the offset table cannot be read.
    bool read_variable_offsets(std::span<const std::uint8_t> row, const jet_row_shape& shape);

    // What the definition says of each column, worked out once for every row.
    struct column_plan {
        std::uint16_t number = 0;
        std::uint16_t var_index = 0;
        bool boolean = false;
        bool fixed = false;
        // Fixed columns: their bytes in a row.
        std::size_t fixed_start = 0;
        std::size_t fixed_end = 0;
        // The length a value must have (0: any).
        std::size_t exact_size = 0;
    };

    const jet_table_definition& definition_;
    bool jet3_;
    std::vector<column_plan> plans_;
    std::vector<std::size_t> offsets_;
};
