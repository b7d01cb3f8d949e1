#include "dao/jet/format/jet_definition_check.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dao/jet/format/jet_table_definition.h"
#include "tk/text/tk_utf.h"

namespace {

// Access 2010 and later mark a calculated column in the extra flags; its row value wraps
// the result, so its stored length is not its type's.
constexpr std::uint8_t calculated_column = 0xC0;

std::string column_text(const jet_tdef_column& column) {
    return "its column '" + tk_utf16_to_utf8(column.name) + "'";
}

}  // namespace

std::size_t jet_fixed_type_size(std::uint8_t column_type) noexcept {
    switch (column_type) {
        case jet_column_type::boolean:
        case jet_column_type::byte:
            return 1;
        case jet_column_type::integer:
            return 2;
        case jet_column_type::long_integer:
        case jet_column_type::single:
        case jet_column_type::complex:
            return 4;
        case jet_column_type::currency:
        case jet_column_type::double_float:
        case jet_column_type::date_time:
        case jet_column_type::big_int:
            return 8;
        case jet_column_type::guid:
            return 16;
        case jet_column_type::numeric:
            return 17;
        case jet_column_type::date_time_extended:
            return 42;
        default:
            return 0;
    }
}

std::string jet_definition_damage(const jet_table_definition& definition, bool jet3,
                                  std::size_t page_size) {
    // Text and Binary keep at most 255 characters or bytes (two bytes a character in Jet 4).
    const std::size_t max_variable_length = jet3 ? 255 : 510;
    std::unordered_set<std::uint16_t> numbers;
    std::unordered_set<std::uint16_t> variable_slots;
    // [start, end) of each fixed column's bytes; two columns sharing bytes would read each
    // other's values.
    std::vector<std::pair<std::size_t, const jet_tdef_column*>> fixed_ranges;
    // The two maps are two rows: read as the usage map, the free-space map would list only
    // the pages with room left, and the table would lose the rows of the others.
    if (definition.usage_map == definition.free_space_map) {
        return "its usage map and its free-space map are the same row";
    }
    for (const auto& column : definition.columns) {
        if (column.number >= definition.max_columns || !numbers.insert(column.number).second) {
            return column_text(column) + " has a number the table does not have";
        }
        const bool fixed = (column.flags & jet_column_flag::fixed) != 0;
        const bool calculated = (column.extra_flags & calculated_column) != 0;
        const std::size_t type_size = jet_fixed_type_size(column.type);
        // Decimal columns of Access 2007 and later may declare fewer bytes than they keep.
        const bool exact = column.type != jet_column_type::numeric;
        if (type_size != 0 && !calculated &&
            (exact ? column.length != type_size : column.length > type_size)) {
            return column_text(column) + " declares a type of " + std::to_string(type_size) +
                   " bytes but a length of " + std::to_string(column.length);
        }
        switch (column.type) {
            case jet_column_type::memo:
            case jet_column_type::ole:
                if (fixed || column.length != 0) {
                    return column_text(column) + " declares a long value but a fixed length";
                }
                break;
            case jet_column_type::text:
            case jet_column_type::binary:
                if (column.length > max_variable_length) {
                    return column_text(column) + " declares a length of " +
                           std::to_string(column.length) + " bytes, more than its type holds";
                }
                break;
            default:
                break;
        }
        if (fixed) {
            if (static_cast<std::size_t>(column.fixed_offset) + column.length > page_size) {
                return column_text(column) + " lies beyond the end of a row";
            }
            // A Yes/No value is its null bit and takes no bytes.
            if (column.type != jet_column_type::boolean && column.length > 0) {
                fixed_ranges.emplace_back(column.fixed_offset, &column);
            }
        } else if (column.var_index >= definition.variable_columns) {
            return column_text(column) + " has a variable-length slot the table does not have";
        } else if (!variable_slots.insert(column.var_index).second) {
            return column_text(column) + " shares its variable-length slot with another column";
        }
    }
    std::sort(fixed_ranges.begin(), fixed_ranges.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < fixed_ranges.size(); ++i) {
        const auto& [previous_start, previous] = fixed_ranges[i - 1];
        if (previous_start + previous->length > fixed_ranges[i].first) {
            return column_text(*fixed_ranges[i].second) + " shares its bytes with another column";
        }
    }
    return {};
}
