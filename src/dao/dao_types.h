#pragma once

#include <cstdint>

#include "ole/ole_types.h"

// The value type a column of a DAO data type holds. Decimal (20) is VT_DECIMAL and Large
// Number (16) VT_I8, so that their values arrive exact; dbNumeric and dbFloat, which no
// Access file declares, stay VT_R8. Codes without a value type of their own are VT_BLOB.
VARTYPE dao_vartype_of(std::int16_t dao_type) noexcept;

// The column descriptor's type detail: 1 (a date and time) for dbDate and dbGUID, the
// precision and scale of a Decimal (scale in the low byte, precision in the next), 0 for
// every other type.
std::int32_t dao_type_detail(std::int16_t dao_type, std::uint8_t precision,
                             std::uint8_t scale) noexcept;
