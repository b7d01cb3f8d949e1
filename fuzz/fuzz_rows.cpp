// Row cracking: one data page of a real table replaced by the input (kept a data page of
// that table), then the table read through the engine: row table, row shapes, the row
// cracker, values and the long values the rows point to. The first input byte picks a
// Jet 4 database (even) or a Jet 3 one (odd).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dao/jet/jet_engine.h"
#include "fuzz_file.h"

namespace {

struct base_table {
    std::unique_ptr<fuzz_file> file;
    std::unique_ptr<jet_engine> engine;
    std::unique_ptr<jet_database> database;
    std::u16string name;
    std::uint32_t definition_page = 0;
    std::uint32_t data_page = 0;
    std::size_t page_size = 0;
};

std::uint32_t u32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// The first local user table with a data page, in a fixture.
base_table open_base(const std::string& fixture, int version_key) {
    base_table base;
    std::string bytes = fuzz_fixture_bytes(fixture);
    base.file = std::make_unique<fuzz_file>();
    base.file->write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    base.engine = jet_engine::create(version_key);
    base.database = base.engine->open_database(base.file->path(), false, true, u"");
    base.page_size = base.database->header().page_size;
    for (const auto& table : base.database->tabledefs()) {
        if (table->is_linked() || table->is_system()) {
            continue;
        }
        for (std::size_t page = 1; page < bytes.size() / base.page_size; ++page) {
            const std::size_t at = page * base.page_size;
            if (bytes[at] == 0x01 && u32(bytes, at + 4) == table->page()) {
                if (base.data_page == 0) {
                    base.name = table->name();
                    base.definition_page = table->page();
                    base.data_page = static_cast<std::uint32_t>(page);
                } else {
                    // Only the fuzzed page is the table's: each input reads that page's
                    // rows, not the whole table again.
                    base.file->write_at(at + 4, std::vector<std::uint8_t>(4, 0));
                }
            }
        }
        if (base.data_page != 0) {
            return base;
        }
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    static base_table jet4 = open_base("access/types.mdb", 3);
    static base_table jet3 = open_base("corpus/jackcess/V1997/testV1997.mdb", 3);
    base_table& base = (data[0] & 1) != 0 ? jet3 : jet4;
    std::vector<std::uint8_t> page(data + 1, data + 1 + std::min(size - 1, base.page_size));
    page.resize(base.page_size);
    page[0] = 0x01;
    for (int i = 0; i < 4; ++i) {
        page[4 + i] = static_cast<std::uint8_t>(base.definition_page >> (8 * i));
    }
    base.file->write_at(base.data_page * base.page_size, page);
    try {
        auto rows = base.database->open_recordset(base.name);
        for (; !rows->eof(); rows->move_next()) {
            for (std::size_t i = 0; i < rows->field_count(); ++i) {
                (void)rows->value(i).to_string();
            }
        }
    } catch (const jet_exception&) {
    }
    return 0;
}
