// Stored properties (MSysObjects.LvProp blobs). Input: one byte (bit 0: Jet 3), the blob.
#include <cstddef>
#include <cstdint>

#include "dao/jet/format/jet_code_page.h"
#include "dao/jet/format/jet_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    static const jet_code_page code_page(1252);
    (void)jet_parse_properties(data + 1, size - 1, (data[0] & 1) != 0, code_page);
    return 0;
}
