#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How many rows one array INSERT sends. 100 unless the profile's "array size" or the data
// source's ArraySize= (its odbc.ini section) says otherwise: over a network each array is
// one round trip, and IBM's driver takes arrays of thousands of rows.
inline constexpr std::uint32_t db2_max_array_size = 32767;
inline constexpr const char* db2_array_size_message =
    "The array size must be a whole number from 1 to 32767.";

// The number a text holds when it is one from 1 to db2_max_array_size, digits only.
std::optional<std::uint32_t> db2_parse_array_size(std::u16string_view text);

// The data source's ArraySize=, or 100 when it has none or not a valid one.
std::uint32_t db2_data_source_array_size(const std::u16string& data_source);
