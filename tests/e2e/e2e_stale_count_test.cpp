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

// Counted as empty, or as more rows than it holds (deleted and moved rows may be counted):
// neither is damage, and the progress line keeps the count as the file keeps it.
TEST(e2e_stale_count, a_table_whose_count_is_not_its_rows_converts_every_row) {
    const std::string original = fixture_path("rows.mdb");
    std::uint32_t page = 0;
    {
        auto engine = jet_engine::create(0);
        page = engine->open_database(original, false, true, u"")->tabledef(u"T100").page();
    }
    const std::vector<std::uint8_t> bytes = read_bytes(original);
    const std::size_t count_at = page * jet4_page_size + jet4_row_count_offset;
    ASSERT_LT(count_at + 4, bytes.size());
    std::uint32_t count = 0;
    std::memcpy(&count, &bytes[count_at], sizeof count);
    ASSERT_EQ(count, 100u);  // the place is right: rows.mdb's pages are not encoded

    for (const std::uint32_t stale_count : {0u, 137u}) {
        SCOPED_TRACE(stale_count);
        std::vector<std::uint8_t> stale_bytes = bytes;
        std::memcpy(&stale_bytes[count_at], &stale_count, sizeof stale_count);
        agent_destination destination;
        const std::string stale =
            destination.write("stale.mdb", std::string(stale_bytes.begin(), stale_bytes.end()));
        const process_result result =
            destination.convert({"--src=" + stale, "--schema=stale",
                                 "--tab_file=" + destination.table_list("t.txt", {"T100"})});
        EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
        EXPECT_EQ(result.out,
                  "Converting database " + stale + "(1 tables)\nConverting table T100(" +
                      std::to_string(stale_count) + " records)\n" + summary_line(1, 0, 0, 100, 0));
        EXPECT_EQ(row_count(destination.session(), "STALE", "T100"), 100);
    }
}

}  // namespace
