#pragma once

#include <cstdint>
#include <string_view>

#include "ole/ole_variant.h"

// A column's default as the destination gets it, from the DefaultValue text Access stores
// and the column's DAO type:
//   - Date/Time: "#...#" loses its two #; Text: "\"...\"" loses its two quotes;
//   - the text is then parsed for the column's value type (ole_variant::from_wstring), so
//     an empty text gives an empty string for Text and Memo and no default otherwise, and
//     a date that cannot be read, such as Date(), gives no default;
//   - "=" followed by a plain literal of the column's type (=5, =#2001-02-03#, ="abc",
//     =True) is that literal, which is what Access evaluates it to;
//   - for integer and floating-point columns, a text that is not a plain number (an
//     expression Access would evaluate) gives no default rather than a wrong number.
ole_variant dao_parse_default_value(std::u16string_view stored, std::int16_t dao_type);
