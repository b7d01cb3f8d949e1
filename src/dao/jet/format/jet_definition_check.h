#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct jet_table_definition;

// The bytes a value of a fixed-size column type takes in a row (0 for the types whose
// length varies: Text, Binary, Memo, OLE, and types this engine does not know).
std::size_t jet_fixed_type_size(std::uint8_t column_type) noexcept;

// What the format lets a reader check in a parsed table definition before it reads a row
// with it: each column's declared type against its stored length, the place of fixed
// columns within a row, the slot of variable columns against the table's count of them,
// column numbers against the table's highest one, its two page maps apart. A definition
// that fails would have its rows read as other values (a Text column as numbers, every
// value as NULL) or lose some, so it is damage. Empty when the definition is sound, else
// what is wrong, naming the column.
std::string jet_definition_damage(const jet_table_definition& definition, bool jet3,
                                  std::size_t page_size);
