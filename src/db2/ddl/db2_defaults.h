#pragma once

#include <cstdint>
#include <string>

#include "ole/ole_types.h"

struct t_ftd;

// The text after DEFAULT for a column, or empty for no DEFAULT clause. The text is either
// a number DB2 reads as a literal, or a quoted literal: a default value taken from the
// source never becomes SQL of its own.
std::u16string make_db2_def_val(const t_ftd* field);

// The quoted literal of a text (VT_BSTR) or of a date (VT_DATE, printed as a date for kind
// 2, a time for kind 3, a timestamp otherwise). An invalid date gives an empty result.
std::u16string to_db2_str(const std::u16string& text, VARTYPE type, std::int32_t date_kind);
