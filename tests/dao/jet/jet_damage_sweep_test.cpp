// Single damaged bytes in the structures the reader follows: none may crash or hang the
// reader, and a table that is read at all must be read with the values it holds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dao/jet/jet_engine.h"
#include "jet_test_files.h"
#include "tk/text/tk_utf.h"

namespace {

constexpr std::size_t page_size = 4096;
constexpr std::uint8_t table_definition_page = 0x02;

// Every value of every row of one table, as text, or nullopt when the table fails as
// damaged (any other failure escapes and fails the test).
std::optional<std::string> table_contents(jet_database& database, const std::u16string& name) {
    try {
        std::string text;
        auto rows = database.open_recordset(name);
        for (; !rows->eof(); rows->move_next()) {
            for (std::size_t i = 0; i < rows->field_count(); ++i) {
                text += rows->value(i).to_string();
                text += '\x1F';
            }
            text += '\n';
        }
        return text;
    } catch (const jet_exception& e) {
        EXPECT_EQ(e.number(), jet_error_number::cannot_open_corrupt) << e.message();
        EXPECT_NE(e.message().find("is damaged"), std::string::npos) << e.message();
        return std::nullopt;
    }
}

// The table whose definition starts on the page, or empty for a continuation page.
std::u16string table_on_page(const jet_database& database, std::uint32_t page) {
    for (const auto& table : database.tabledefs()) {
        if (!table->is_linked() && table->page() == page) {
            return table->name();
        }
    }
    return {};
}

void write_byte(const std::string& path, std::size_t offset, std::uint8_t value) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, &value, 1, static_cast<off_t>(offset)), 1);
    ::close(fd);
}

}  // namespace

// Every byte of the 64-byte header of every table definition page of the sample, set in
// turn to five values (among them the ones that would send a trusting reader through a null usage
// map). Each damaged file opens and the table on that page is read: either it fails as
// damaged with Access's number, or its rows are exactly the undamaged table's rows.
TEST(jet_damage, every_table_definition_header_byte_fails_as_damage_or_changes_nothing) {
    const std::vector<std::uint8_t> original = read_bytes(access_fixture("demo.mdb"));
    scratch_file file(original);
    auto engine = jet_engine::create(3);

    std::vector<std::uint32_t> pages;
    std::map<std::uint32_t, std::u16string> owner;
    std::map<std::u16string, std::string> undamaged;
    {
        auto database = engine->open_database(file.path(), false, true, u"");
        for (std::uint32_t page = 0; page < original.size() / page_size; ++page) {
            if (original[page * page_size] == table_definition_page) {
                pages.push_back(page);
                owner[page] = table_on_page(*database, page);
            }
        }
        for (const auto& table : database->tabledefs()) {
            if (!table->is_linked()) {
                undamaged[table->name()] = table_contents(*database, table->name()).value();
            }
        }
    }
    ASSERT_GE(pages.size(), 5u);

    constexpr std::array<std::uint8_t, 5> values{0x00, 0x01, 0x7F, 0x90, 0xFF};
    int damaged = 0;
    int unchanged = 0;
    for (const std::uint32_t page : pages) {
        for (std::size_t byte = 0; byte < 64; ++byte) {
            const std::size_t offset = page * page_size + byte;
            for (const std::uint8_t value : values) {
                if (value == original[offset]) {
                    continue;
                }
                write_byte(file.path(), offset, value);
                SCOPED_TRACE("page " + std::to_string(page) + " byte " + std::to_string(byte) +
                             " = " + std::to_string(value));
                std::unique_ptr<jet_database> database;
                try {
                    database = engine->open_database(file.path(), false, true, u"");
                } catch (const jet_exception& e) {
                    // The catalog's own definition: the database cannot be opened.
                    EXPECT_EQ(e.number(), jet_error_number::cannot_open_corrupt) << e.message();
                    ++damaged;
                }
                if (database) {
                    // A continuation page belongs to a table this lookup cannot name; read
                    // them all then.
                    std::vector<std::u16string> names;
                    if (!owner[page].empty()) {
                        names.push_back(owner[page]);
                    } else {
                        for (const auto& [name, rows] : undamaged) {
                            names.push_back(name);
                        }
                    }
                    for (const auto& name : names) {
                        if (database->find_tabledef(name) == nullptr) {
                            ++damaged;
                            continue;
                        }
                        const std::optional<std::string> rows = table_contents(*database, name);
                        if (!rows) {
                            ++damaged;
                        } else {
                            EXPECT_EQ(*rows, undamaged[name]) << tk_utf16_to_utf8(name);
                            ++unchanged;
                        }
                    }
                }
                write_byte(file.path(), offset, original[offset]);
            }
        }
    }
    RecordProperty("damaged", damaged);
    RecordProperty("unchanged", unchanged);
    EXPECT_GT(damaged, 0);
    EXPECT_GT(unchanged, 0);
}
