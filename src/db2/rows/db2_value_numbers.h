#pragma once

#include <cstddef>
#include <cstdint>

#include "ole/ole_variant.h"

// Numbers out of values of any kind, for columns whose type differs from the value's (an
// existing table appended to, a query column). Integers are truncated toward zero, as DB2
// converts a fraction into an integer column. False when the value is not a number (or a
// text that is one) or does not fit.
bool db2_integer_value(const ole_variant& value, std::int64_t& out);
bool db2_double_value(const ole_variant& value, double& out);

// The exact decimal text of a number into `out` (no terminator): integers and currency and
// decimal values digit for digit, floating values with 17 significant digits. Returns the
// length, 0 when the value is not numeric. `out` holds db2_number_text_capacity characters.
inline constexpr std::size_t db2_number_text_capacity = 40;
std::size_t db2_number_text(const ole_variant& value, char* out);
