// Memo and OLE values: a field's 12-byte header (and its inline bytes) and the long-value
// page it points to. Input: one byte (the field's inline length, low 6 bits), the field,
// then the page. The pointer is sent to the page the input fills.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dao/jet/format/jet_long_value.h"
#include "dao/jet/format/jet_page_source.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t page_size = 4096;
    static const fuzz_file file;
    static std::unique_ptr<jet_page_source> pages = [] {
        const std::string bytes = fuzz_fixture_bytes("access/types.mdb");
        file.write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        return jet_page_source::open(file.path(), page_size, 0);
    }();
    if (size < 1 || pages == nullptr) {
        return 0;
    }
    const std::uint32_t target = pages->page_count() - 1;
    const std::size_t field_size = std::min<std::size_t>(size - 1, 12 + (data[0] & 0x3F));
    std::vector<std::uint8_t> field(data + 1, data + 1 + field_size);
    if (field.size() >= 8) {
        field[5] = static_cast<std::uint8_t>(target);
        field[6] = static_cast<std::uint8_t>(target >> 8);
        field[7] = static_cast<std::uint8_t>(target >> 16);
    }
    std::vector<std::uint8_t> page(data + 1 + field_size, data + size);
    page.resize(page_size);
    file.write_at(target * page_size, page);
    jet_long_value_reader reader(*pages);
    std::vector<std::uint8_t> value;
    (void)reader.read(field.data(), field.size(), value);
    return 0;
}
