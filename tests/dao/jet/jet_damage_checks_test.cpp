// What the format lets a reader check, checked: small damages to a copy of a fixture that
// a trusting reader would read as other values (a Text column as numbers, every text as NULL, a
// memo from a page that holds none) make the table fail as damaged, naming what is wrong.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dao/jet/jet_engine.h"
#include "jet_test_files.h"

namespace {

constexpr std::size_t page_size = 4096;

std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return u16(b, at) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

void put_u16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t value) {
    b[at] = static_cast<std::uint8_t>(value);
    b[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A Jet 4 table definition page as the tests need it: where a named column's entry lies.
struct table_page {
    const std::vector<std::uint8_t>& bytes;
    std::size_t page;

    std::size_t at(std::size_t offset) const { return page * page_size + offset; }
    std::size_t column_count() const { return u16(bytes, at(45)); }
    std::size_t first_entry() const { return at(63 + u32(bytes, at(51)) * 12); }
    // The offset of the entry of the column of that name (ASCII names only).
    std::size_t column_entry(const std::string& name) const {
        return first_entry() + find_column(name).first * 25;
    }
    // The offset of the first character of that column's name, stored as UCS-2.
    std::size_t column_name(const std::string& name) const { return find_column(name).second; }

  private:
    std::pair<std::size_t, std::size_t> find_column(const std::string& name) const {
        std::size_t names = first_entry() + column_count() * 25;
        for (std::size_t i = 0; i < column_count(); ++i) {
            const std::size_t length = u16(bytes, names);
            std::string text;
            for (std::size_t c = 0; c < length / 2; ++c) {
                text += static_cast<char>(bytes[names + 2 + 2 * c]);
            }
            if (text == name) {
                return {i, names + 2};
            }
            names += 2 + length;
        }
        throw std::runtime_error("no column " + name);
    }
};

// The first row of the table's first data page: its offset and size within the file.
std::pair<std::size_t, std::size_t> first_row(const std::vector<std::uint8_t>& bytes,
                                              std::uint32_t table_page_number) {
    for (std::size_t page = 1; page < bytes.size() / page_size; ++page) {
        const std::size_t base = page * page_size;
        if (bytes[base] == 0x01 && u32(bytes, base + 4) == table_page_number &&
            u16(bytes, base + 12) > 0) {
            const std::size_t start = u16(bytes, base + 14) & 0x1FFF;
            return {base + start, page_size - start};
        }
    }
    throw std::runtime_error("no data page");
}

struct damage_case {
    const char* what;
    const char* fixture;
    const char* table;
    // Damages the copy; table_page is the first page of the table's definition.
    std::function<void(std::vector<std::uint8_t>& bytes, std::uint32_t table_page)> damage;
    // A part of the message the table fails with.
    const char* message;
};

const std::vector<damage_case>& cases() {
    static const std::vector<damage_case> all = {
        {"a Text column declared as Long Integer", "types.mdb", "AllTypes",
         [](auto& b, auto page) {
             b[table_page{b, page}.column_entry("TextCol")] = 0x04;
         },
         "its column 'TextCol' declares a type of 4 bytes but a length of"},
        {"a Long Integer column declared as Double", "types.mdb", "AllTypes",
         [](auto& b, auto page) {
             b[table_page{b, page}.column_entry("LongCol")] = 0x07;
         },
         "its column 'LongCol' declares a type of 8 bytes but a length of 4"},
        {"a Memo column declared with a fixed length", "types.mdb", "AllTypes",
         [](auto& b, auto page) {
             b[table_page{b, page}.column_entry("MemoCol") + 15] |= 0x01;
         },
         "its column 'MemoCol' declares a long value but a fixed length"},
        {"a Text column sent to a variable slot past the table's", "types.mdb", "AllTypes",
         [](auto& b, auto page) {
             put_u16(b, table_page{b, page}.column_entry("TextCol") + 7, 40);
         },
         "its column 'TextCol' has a variable-length slot the table does not have"},
        {"a Text column sent to another column's variable slot", "types.mdb", "AllTypes",
         [](auto& b, auto page) {
             const table_page t{b, page};
             put_u16(b, t.column_entry("TextCol") + 7, u16(b, t.column_entry("MemoCol") + 7));
         },
         "shares its variable-length slot with another column"},
        {"a Long Integer column moved onto another's bytes", "types.mdb", "AllTypes",
         [](auto& b, auto page) {
             const table_page t{b, page};
             put_u16(b, t.column_entry("LongCol") + 21, u16(b, t.column_entry("IntCol") + 21));
         },
         "shares its bytes with another column"},
        {"the table's count of variable columns set to none", "types.mdb", "AllTypes",
         [](auto& b, auto page) { put_u16(b, page * page_size + 43, 0); },
         "has a variable-length slot the table does not have"},
        {"a row that claims more variable columns than its table has", "demo.mdb", "Products",
         [](auto& b, auto page) {
             const auto [row, size] = first_row(b, page);
             const std::size_t mask = (u16(b, row) + 7) / 8;
             put_u16(b, row + size - mask - 2, 200);
         },
         "row 1 does not have the shape of its rows"},
        {"a row that claims more columns than its table ever had", "demo.mdb", "Products",
         [](auto& b, auto page) { put_u16(b, first_row(b, page).first, 300); },
         "row 1 does not have the shape of its rows"},
        {"a usage map of a kind the format does not have", "types.mdb", "AllTypes",
         [](auto& b, auto page) {
             // The map's row pointer: its row number, then its page in three bytes.
             const std::size_t pointer = page * page_size + 55;
             const std::size_t map_page = u32(b, pointer) >> 8;
             const std::size_t row = b[pointer];
             const std::size_t start = u16(b, map_page * page_size + 14 + 2 * row) & 0x1FFF;
             b[map_page * page_size + start] = 0x07;
         },
         "its usage map is damaged"},
        {"a memo's pointer naming a page that holds no long values", "types.mdb", "AllTypes",
         [](auto& b, auto) {
             // The last long-value page holds a part of the table's longest memo.
             for (std::size_t base = b.size() - page_size; base > 0; base -= page_size) {
                 if (b[base] == 0x01 &&
                     std::string(b.begin() + base + 4, b.begin() + base + 8) == "LVAL") {
                     b[base + 7] = 'X';
                     return;
                 }
             }
         },
         "a value of its field"},
    };
    return all;
}

}  // namespace

TEST(jet_damage, a_table_whose_structures_disagree_fails_as_damaged) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = read_bytes(access_fixture(c.fixture));
        std::uint32_t page = 0;
        {
            scratch_file sound(bytes);
            auto engine = jet_engine::create(3);
            auto database = engine->open_database(sound.path(), false, true, u"");
            page = database->tabledef(std::u16string(c.table, c.table + strlen(c.table))).page();
            // The undamaged table reads whole.
            auto rows =
                database->open_recordset(std::u16string(c.table, c.table + strlen(c.table)));
            for (; !rows->eof(); rows->move_next()) {
            }
        }
        c.damage(bytes, page);
        scratch_file damaged(bytes);
        auto engine = jet_engine::create(3);
        auto database = engine->open_database(damaged.path(), false, true, u"");
        try {
            auto rows =
                database->open_recordset(std::u16string(c.table, c.table + strlen(c.table)));
            for (; !rows->eof(); rows->move_next()) {
            }
            ADD_FAILURE() << "the damaged table was read";
        } catch (const jet_exception& e) {
            EXPECT_EQ(e.number(), jet_error_number::cannot_open_corrupt);
            EXPECT_NE(e.message().find(std::string("The table '") + c.table + "' is damaged"),
                      std::string::npos)
                << e.message();
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        }
    }
}

// The relationships are read from MSysRelationships by its columns' names: a file whose
// table lacks one is damaged, and says so, rather than stopping as an internal error.
TEST(jet_damage, relationships_without_one_of_their_columns_fail_as_damaged) {
    std::vector<std::uint8_t> bytes = read_bytes(access_fixture("demo.mdb"));
    std::uint32_t page = 0;
    {
        scratch_file sound(bytes);
        auto engine = jet_engine::create(3);
        auto database = engine->open_database(sound.path(), false, true, u"");
        ASSERT_FALSE(database->relations().empty());
        page = database->tabledef(u"MSysRelationships").page();
    }
    // szColumn becomes szColumX.
    const std::size_t name = table_page{bytes, page}.column_name("szColumn");
    bytes[name + 2 * 7] = 'X';
    scratch_file damaged(bytes);
    auto engine = jet_engine::create(3);
    auto database = engine->open_database(damaged.path(), false, true, u"");
    try {
        (void)database->relations();
        ADD_FAILURE() << "the relationships were read";
    } catch (const jet_exception& e) {
        EXPECT_EQ(e.number(), jet_error_number::cannot_open_corrupt);
        EXPECT_NE(e.message().find("The table 'MSysRelationships' is damaged: it has no column "
                                   "'szColumn'."),
                  std::string::npos)
            << e.message();
    }
}

// A column pair's stored position gives only its order: a damaged position far beyond any
// relationship's size reads the same pairs, not a vector of that size.
TEST(jet_damage, a_relationship_column_position_beyond_any_size_keeps_its_pairs) {
    std::vector<std::uint8_t> bytes = read_bytes(access_fixture("demo.mdb"));
    std::vector<jet_relation> sound_relations;
    std::uint32_t page = 0;
    {
        scratch_file sound(bytes);
        auto engine = jet_engine::create(3);
        auto database = engine->open_database(sound.path(), false, true, u"");
        sound_relations = database->relations();
        page = database->tabledef(u"MSysRelationships").page();
    }
    ASSERT_FALSE(sound_relations.empty());
    // icolumn of the table's first stored row; fixed columns follow the row's column count.
    const std::size_t fixed_offset =
        u16(bytes, table_page{bytes, page}.column_entry("icolumn") + 21);
    const std::size_t at = first_row(bytes, page).first + 2 + fixed_offset;
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = i == 3 ? 0x7F : 0xF0;
    }
    scratch_file damaged(bytes);
    auto engine = jet_engine::create(3);
    auto database = engine->open_database(damaged.path(), false, true, u"");
    const auto& relations = database->relations();
    ASSERT_EQ(relations.size(), sound_relations.size());
    for (std::size_t i = 0; i < relations.size(); ++i) {
        EXPECT_EQ(relations[i].name, sound_relations[i].name);
        EXPECT_EQ(relations[i].fields.size(), sound_relations[i].fields.size());
    }
}
