// Rows that grew past their page: Access moves the row's data to another page and leaves a
// pointer in its place. A table reads the moved row where the pointer stands, in the
// catalog's own tables as in the user's.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dao/jet/jet_engine.h"
#include "jet_test_files.h"
#include "tk/text/tk_utf.h"

namespace {

constexpr std::uint16_t pointer_flag = 0x4000;
constexpr std::uint16_t moved_flag = 0x8000;

std::uint16_t u16_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void put_u16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    put_u16(bytes, at, static_cast<std::uint16_t>(value));
    put_u16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// A copy of the file in which the first row of the table's first data page is moved, as
// Access moves it, to a new data page at the end of the file.
std::vector<std::uint8_t> with_first_row_moved(std::vector<std::uint8_t> bytes,
                                               std::uint32_t table_page) {
    const bool jet3 = bytes[0x14] == 0;
    const std::size_t page_size = jet3 ? 2048 : 4096;
    const std::size_t row_table = jet3 ? 8 : 12;
    for (std::size_t page = 1; page < bytes.size() / page_size; ++page) {
        const std::size_t at = page * page_size;
        const bool own = bytes[at] == 0x01 && u16_at(bytes, at + 4) == (table_page & 0xFFFF) &&
                         u16_at(bytes, at + 6) == (table_page >> 16);
        if (!own || u16_at(bytes, at + row_table) == 0 ||
            (u16_at(bytes, at + row_table + 2) & 0xC000) != 0) {
            continue;
        }
        const std::size_t start = u16_at(bytes, at + row_table + 2);
        const std::size_t size = page_size - start;
        const std::vector<std::uint8_t> row(
            bytes.begin() + static_cast<std::ptrdiff_t>(at + start),
            bytes.begin() + static_cast<std::ptrdiff_t>(at + page_size));
        const auto target = static_cast<std::uint32_t>(bytes.size() / page_size);
        std::vector<std::uint8_t> moved_page(page_size, 0);
        moved_page[0] = 0x01;
        moved_page[1] = 0x01;
        put_u32(moved_page, 4, table_page);
        put_u16(moved_page, row_table, 1);
        put_u16(moved_page, row_table + 2,
                static_cast<std::uint16_t>((page_size - size) | moved_flag));
        std::copy(row.begin(), row.end(), moved_page.end() - static_cast<std::ptrdiff_t>(size));
        put_u16(moved_page, 2, static_cast<std::uint16_t>(page_size - size - row_table - 4));
        // The old place keeps the pointer in its first four bytes.
        put_u32(bytes, at + start, target << 8);
        put_u16(bytes, at + row_table + 2, static_cast<std::uint16_t>(start | pointer_flag));
        bytes.insert(bytes.end(), moved_page.begin(), moved_page.end());
        return bytes;
    }
    ADD_FAILURE() << "no data page of the table's";
    return bytes;
}

std::vector<std::string> rows_of(const std::string& path, std::u16string_view table) {
    auto engine = jet_engine::create(3);
    auto database = engine->open_database(path, false, true, u"");
    std::vector<std::string> rows;
    auto cursor = database->open_recordset(table);
    for (; !cursor->eof(); cursor->move_next()) {
        std::string row;
        for (std::size_t i = 0; i < cursor->field_count(); ++i) {
            row += cursor->value(i).to_string() + "|";
        }
        rows.push_back(row);
    }
    return rows;
}

std::uint32_t table_page(const std::string& path, std::u16string_view table) {
    auto engine = jet_engine::create(3);
    return engine->open_database(path, false, true, u"")->tabledef(table).page();
}

TEST(jet_moved_rows, a_moved_row_is_read_where_its_pointer_stands) {
    const std::string demo = access_fixture("demo.mdb");
    const std::vector<std::string> plain = rows_of(demo, u"Customers");
    ASSERT_FALSE(plain.empty());
    const scratch_file moved(
        with_first_row_moved(read_bytes(demo), table_page(demo, u"Customers")));
    EXPECT_EQ(rows_of(moved.path(), u"Customers"), plain);
}

// Access 97's Northwind with a row of MSysQueries moved: every saved query is rebuilt as
// before.
TEST(jet_moved_rows, a_moved_row_of_the_query_catalog_keeps_every_query_whole) {
    const std::string nwind = corpus_fixture("mdbtools/nwind.mdb");
    const scratch_file moved(
        with_first_row_moved(read_bytes(nwind), table_page(nwind, u"MSysQueries")));
    auto engine = jet_engine::create(3);
    auto plain = engine->open_database(nwind, false, true, u"");
    auto changed = engine->open_database(moved.path(), false, true, u"");
    ASSERT_EQ(changed->querydefs().size(), plain->querydefs().size());
    for (std::size_t i = 0; i < plain->querydefs().size(); ++i) {
        EXPECT_EQ(changed->querydefs()[i].sql, plain->querydefs()[i].sql)
            << tk_utf16_to_utf8(plain->querydefs()[i].name);
    }
    EXPECT_EQ(rows_of(moved.path(), u"MSysQueries"), rows_of(nwind, u"MSysQueries"));
}

}  // namespace
