// A value on its way into a column, before DB2's assignment rules have looked at it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/values/db2lite_datetime.h"

// One value on its way into a column: a parameter's bound value (a "host variable" to DB2,
// whose errors are SQL0302N) or a constant or computed value of the statement (whose
// errors are SQL0433N, SQL0413N...). Text and bytes are borrowed, not owned.
struct db2lite_source_value {
    enum class kind_t : std::uint8_t {
        null,
        default_keyword,  // DEFAULT, or a parameter with SQL_DEFAULT_PARAM
        integer,
        unsigned_integer,
        real,
        text,    // UTF-8
        text16,  // UTF-16 code units
        binary,
        number_text,  // exact numeric digits (SQL_C_NUMERIC, numeric constants)
        date,
        time,
        timestamp,
    };

    kind_t kind = kind_t::null;
    bool host_variable = false;
    // The parameter was described as binary data: character data for it is hexadecimal.
    bool binary_parameter = false;
    // A numeric value from SQL that is a floating-point constant or expression.
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer = 0;
    double real = 0;
    const void* data = nullptr;
    std::size_t size = 0;  // bytes, or UTF-16 units for text16
    db2lite_datetime::value datetime;

    std::string_view bytes() const { return {static_cast<const char*>(data), size}; }
    std::u16string_view units() const { return {static_cast<const char16_t*>(data), size}; }
    bool is_null() const { return kind == kind_t::null; }
};
