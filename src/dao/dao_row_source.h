#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ole_variant;

// What a dao_recordset reads its rows from: a table's cursor or a query's result. Values
// stay valid until the next move.
class dao_row_source {
  public:
    virtual ~dao_row_source() = default;

    virtual bool eof() const = 0;
    virtual void move_first() = 0;
    virtual void move_next() = 0;
    virtual const ole_variant& value(std::size_t column) const = 0;
    virtual void close() noexcept = 0;
};

// How a column of a table or a query is described to the model.
struct dao_column_description {
    std::u16string name;
    std::int16_t dao_type = 0;
    std::int32_t size = 0;
    bool required = false;
    bool auto_increment = false;
    std::u16string default_text;  // the DefaultValue property as stored
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
    std::size_t source_column = 0;  // the column of the row source that holds its values
};
