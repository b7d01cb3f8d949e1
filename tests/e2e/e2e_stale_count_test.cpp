// The row count an Access table's definition keeps can lag behind its rows (a file not
// compacted after a crash, or written by another tool): every row is converted whatever
// the count says.
#include <gtest/gtest.h>

#include <cstring>

#include "dao/jet/jet_database.h"
#include "dao/jet/jet_engine.h"
#include "e2e_agent.h"
#include "e2e_catalog.h"
#include "support_fixtures.h"

namespace {

// In a Jet 4 table definition page, the table's row count: 32 bits at offset 16.
constexpr std::size_t jet4_page_size = 4096;
constexpr std::size_t jet4_row_count_offset = 16;

TEST(e2e_stale_count, a_table_counted_as_empty_converts_every_row) {
    const std::string original = fixture_path("rows.mdb");
    std::uint32_t page = 0;
    {
        auto engine = jet_engine::create(0);
        page = engine->open_database(original, false, true, u"")->tabledef(u"T100").page();
    }
    std::vector<std::uint8_t> bytes = read_bytes(original);
    const std::size_t count_at = page * jet4_page_size + jet4_row_count_offset;
    ASSERT_LT(count_at + 4, bytes.size());
    std::uint32_t count = 0;
    std::memcpy(&count, &bytes[count_at], sizeof count);
    ASSERT_EQ(count, 100u);  // the place is right: rows.mdb's pages are not encoded
    std::memset(&bytes[count_at], 0, sizeof count);

    agent_destination destination;
    const std::string stale =
        destination.write("stale.mdb", std::string(bytes.begin(), bytes.end()));
    const process_result result =
        destination.convert({"--src=" + stale, "--schema=stale",
                             "--tab_file=" + destination.table_list("t.txt", {"T100"})});
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "Converting database " + stale +
                              "(1 tables)\nConverting table T100(0 records)\n" +
                              summary_line(1, 0, 0, 100, 0));
    EXPECT_EQ(row_count(destination.session(), "STALE", "T100"), 100);
}

}  // namespace
