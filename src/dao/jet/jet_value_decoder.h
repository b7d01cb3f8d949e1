#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dao/jet/format/jet_long_value.h"
#include "ole/ole_variant.h"

class jet_code_page;
class jet_field;
class jet_page_source;

// Turns the stored bytes of one column into an exact value, never through display
// strings: Currency as VT_CY, Decimal as VT_DECIMAL with the column's scale, Large Number
// as VT_I8, Date/Time as calendar fields with milliseconds, text and long values whole,
// GUIDs as their 16 bytes, NULL as VT_NULL (an empty text stays an empty text).
// The value is refilled in place, so a row of the same shape allocates nothing.
class jet_value_decoder {
  public:
    jet_value_decoder(const jet_page_source& pages, bool jet3, const jet_code_page& code_page);

    // bytes/size: the column's bytes in the row; is_null: the row's null bit is clear
    // (for Yes/No columns that bit is the value itself). False when the stored value is
    // damaged; out is then NULL.
    bool decode(const jet_field& field, const std::uint8_t* bytes, std::size_t size, bool is_null,
                ole_variant& out);

  private:
    bool decode_calculated_decimal(std::uint8_t type, const std::uint8_t* bytes, ole_variant& out);
    bool decode_long(const jet_field& field, const std::uint8_t* bytes, std::size_t size,
                     ole_variant& out);

    jet_long_value_reader long_values_;
    const jet_code_page& code_page_;
    bool jet3_;
    std::vector<std::uint8_t> long_bytes_;
    std::u16string text_;
    std::uint8_t widened_[8] = {};
};

// A Date/Time Extended value ("days:ticks" in ASCII, days from 0001-01-01 and ticks of
// 100 ns) as calendar fields; false when the text is not of that form.
bool jet_decode_extended_date(const std::uint8_t* bytes, std::size_t size, SYSTEMTIME& out);
