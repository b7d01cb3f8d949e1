#pragma once

#include <string>

#include "ole/ole_types.h"

// The platform's date parser: US-English dates in their short, medium, long and full forms,
// with or without a time, read leniently as to blanks and punctuation but never rolling an
// out-of-range field into another date. A text it cannot read whole gives false.
bool ole_parse_us_date(const std::string& text, SYSTEMTIME& value);
