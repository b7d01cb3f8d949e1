// Damaged Access files as the agent meets them: a table whose structures are damaged fails
// with a message that names it, the others convert, and the agent never dies of a signal.
#include <gtest/gtest.h>

#include "dao/jet/jet_engine.h"
#include "e2e_agent.h"
#include "e2e_catalog.h"
#include "support_fixtures.h"

namespace {

constexpr std::size_t page_size = 4096;
// The byte of a table definition page that holds the row of the table's usage map.
constexpr std::size_t usage_map_row = 0x37;

std::string damaged_copy(const agent_destination& destination, std::size_t offset) {
    std::vector<std::uint8_t> bytes = read_bytes(access_fixture("demo.mdb"));
    bytes[offset] = 0x90;
    return destination.write("damaged.mdb", std::string(bytes.begin(), bytes.end()));
}

// MSysQueries cannot be read: each saved query named is refused by its name, saying why,
// never taken for a query of no known kind or a name that is not there; tables convert.
TEST(e2e_damaged_file, a_query_catalog_that_cannot_be_read_refuses_each_query_by_its_name) {
    agent_destination destination;
    const std::string nwind = corpus_fixture("mdbtools/nwind.mdb");
    std::uint32_t queries_page = 0;
    {
        auto engine = jet_engine::create(3);
        queries_page =
            engine->open_database(nwind, false, true, u"")->tabledef(u"MSysQueries").page();
    }
    // Jet 3 keeps the usage map's place at byte 35 of the definition; it now lies past the
    // end of the file.
    constexpr std::size_t jet3_page_size = 2048;
    constexpr std::size_t jet3_usage_map = 35;
    std::vector<std::uint8_t> bytes = read_bytes(nwind);
    std::fill_n(
        bytes.begin() + static_cast<std::ptrdiff_t>(queries_page * jet3_page_size + jet3_usage_map),
        4, 0xFF);
    const std::string source =
        destination.write("queries.mdb", std::string(bytes.begin(), bytes.end()));
    const process_result result = destination.convert(
        {"--src=" + source, "--schema=damaged",
         "--tab_file=" + destination.table_list("t.txt", {"Catalog", "Shippers"})});
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_TRUE(has_error_line(result,
                               "Catalog: 'Catalog' cannot be converted: its definition cannot be "
                               "read. The table 'MSysQueries' is damaged: its usage map cannot "
                               "be found."))
        << result.out;
    EXPECT_EQ(catalog_tables(destination.session(), "DAMAGED"),
              (std::vector<std::string>{"Shippers"}));
}

}  // namespace

TEST(e2e_damaged_file, a_damaged_catalog_ends_the_run_with_its_message) {
    agent_destination destination;
    // The catalog's definition is page 2: it is left without its usage map.
    const std::string source = damaged_copy(destination, 2 * page_size + usage_map_row);
    const process_result result =
        destination.convert({"--src=" + source, "--schema=damaged",
                             "--tab_file=" + destination.table_list("t.txt", {"Products"})});
    EXPECT_EQ(result.exit_code, 255) << result.out << result.err;
    EXPECT_TRUE(has_error_line(
        result, "The table 'MSysObjects' is damaged: its usage map cannot be found."))
        << result.out;
    EXPECT_TRUE(catalog_tables(destination.session(), "DAMAGED").empty());
}

TEST(e2e_damaged_file, a_damaged_table_fails_alone_and_the_others_convert) {
    agent_destination destination;
    std::uint32_t products_page = 0;
    {
        auto engine = jet_engine::create(3);
        products_page = engine->open_database(access_fixture("demo.mdb"), false, true, u"")
                            ->tabledef(u"Products")
                            .page();
    }
    const std::string source = damaged_copy(destination, products_page * page_size + usage_map_row);
    const process_result result = destination.convert(
        {"--src=" + source, "--schema=damaged",
         "--tab_file=" + destination.table_list("t.txt", {"Customers", "Products", "Suppliers"})});
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("The table 'Products' is damaged: its usage map cannot be found."),
              std::string::npos)
        << result.out;
    EXPECT_EQ(row_count(destination.session(), "DAMAGED", "Customers"), 40);
    EXPECT_EQ(row_count(destination.session(), "DAMAGED", "Suppliers"), 10);
}
