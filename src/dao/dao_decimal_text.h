#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ole/ole_types.h"

// A Decimal's exact digits with its scale, "-12.345600", and back. The query engine
// carries Decimal values in this form.
void dao_decimal_text(const DECIMAL& value, std::string& out);
// No value for a text that is not such a number or does not fit in 96 bits and 28 places.
std::optional<DECIMAL> dao_decimal_from_text(std::u16string_view text);
