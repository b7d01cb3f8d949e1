#pragma once

#include <optional>
#include <string>
#include <string_view>

// Access's Format function with US settings: the named formats (General Number, Currency,
// Fixed, Standard, Percent, Scientific, Yes/No, True/False, On/Off, General Date, Long
// Date, Medium Date, Short Date, Long Time, Medium Time, Short Time), date patterns
// (d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss q y w ww AM/PM am/pm A/P c),
// number patterns (0 # . , % E+ E-, up to four sections for positive, negative, zero and
// Null values), text patterns (@ & < >), and \x or "..." for literal text.
struct jet_sql_format_value {
    enum kind_t { null_value, number_value, date_value, text_value } kind = null_value;
    double number = 0;  // number and date (the Access date number)
    std::u16string_view text;
};

// No value for Null when the format has no section for it.
std::optional<std::u16string> jet_sql_format(const jet_sql_format_value& value,
                                             std::u16string_view format, int first_day,
                                             int first_week);
