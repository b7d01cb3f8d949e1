// Table definitions as the reader sees them: parsed, then checked before any row is
// read with them. Input: one byte (bit 0: Jet 3), then the definition's bytes.
#include <cstddef>
#include <cstdint>

#include "dao/jet/format/jet_code_page.h"
#include "dao/jet/format/jet_definition_check.h"
#include "dao/jet/format/jet_row_shape.h"
#include "dao/jet/format/jet_table_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    static const jet_code_page code_page(1252);
    const bool jet3 = (data[0] & 1) != 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const auto definition = jet_parse_table_definition(bytes, jet3, code_page);
    if (!definition) {
        return 0;
    }
    (void)jet_definition_damage(*definition, jet3, jet3 ? 2048 : 4096);
    // The definition's own tail doubles as a row of it.
    if (const auto shape = jet_read_row_shape(bytes, jet3, *definition)) {
        for (const auto& column : definition->columns) {
            if (shape->has_null_bit(column.number)) {
                (void)jet_row_has_value(bytes, *shape, column.number);
            }
        }
    }
    return 0;
}
