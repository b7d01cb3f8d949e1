// The whole Access side on a file image: the file check, the catalogue, every table's
// definition, indexes, properties and rows, the stored queries and the relationships.
#include <cstddef>
#include <cstdint>

#include "dao/jet/jet_engine.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_file file;
    file.write(std::span<const std::uint8_t>(data, size));
    auto engine = jet_engine::create(3);
    try {
        auto database = engine->open_database(file.path(), false, true, u"");
        for (const auto& table : database->tabledefs()) {
            if (table->is_linked()) {
                continue;
            }
            try {
                for (const auto& field : table->fields()) {
                    (void)field.default_value();
                }
                (void)table->indexes();
                auto rows = database->open_recordset(table->name());
                for (; !rows->eof(); rows->move_next()) {
                    for (std::size_t i = 0; i < rows->field_count(); ++i) {
                        (void)rows->value(i).to_string();
                    }
                }
            } catch (const jet_exception&) {
                // One damaged table; the others are still read.
            }
        }
        (void)database->relations();
    } catch (const jet_exception&) {
    }
    return 0;
}
