// The workgroup-file check on its edge cases, the embedded system databases, and the
// generator that writes them into the current directory.
#include <gtest/gtest.h>

#include <fstream>

#include "dao/dao_exception.h"
#include "dao/jet/jet_database.h"
#include "dao/jet/jet_file_check.h"
#include "dao/jet/jet_recordset.h"
#include "dao/workgroup/dao_check_sysdb.h"
#include "dao/workgroup/dao_generator.h"
#include "dao/workgroup/dao_system_db_image.h"
#include "dao_test_support.h"

namespace {

void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> with_system_header(std::size_t size) {
    std::vector<std::uint8_t> bytes(size, 0);
    const char header[16] = {'J', 'e', 't', ' ', 'S', 'y', 's', 't',
                             'e', 'm', ' ', 'D', 'B', ' ', ' ', '\0'};
    std::copy(header, header + 16, bytes.begin() + 4);
    return bytes;
}

struct sysdb_case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool accepted;
};

std::vector<sysdb_case> sysdb_cases() {
    std::vector<sysdb_case> cases;
    cases.push_back({"empty file", {}, false});
    cases.push_back(
        {"20 bytes, even with the header's start", std::vector<std::uint8_t>(20, 0), false});
    cases.push_back(
        {"21 bytes of zeros: checked for the header", std::vector<std::uint8_t>(21, 0), false});
    cases.push_back({"header cut at 20 bytes", with_system_header(20), false});
    cases.push_back({"header in 21 bytes", with_system_header(21), true});
    auto wrong_blank = with_system_header(4096);
    wrong_blank[4 + 14] = 'X';
    cases.push_back({"header with a letter for its second blank", wrong_blank, false});
    auto access2 = std::vector<std::uint8_t>(1040, 0);
    access2[0] = 0x77;
    access2[1] = 0x2C;
    access2[2] = 0x53;
    access2[3] = 0x20;
    cases.push_back({"Access 2.0 signature, 1040 bytes", access2, true});
    auto access2_short = access2;
    access2_short.resize(1039);
    cases.push_back({"Access 2.0 signature, 1039 bytes", access2_short, false});
    auto rich = std::vector<std::uint8_t>(2048, 0);
    rich[0] = 1;
    std::copy_n("Rich", 4, rich.begin() + 1030);
    cases.push_back({"Access 2.0 'Rich' marker", rich, true});
    auto rich_marked = rich;
    rich_marked[1038] = 1;
    cases.push_back({"'Rich' marker without the zero at 1038", rich_marked, false});
    std::vector<std::uint8_t> ordinary = read_bytes(access_fixture("types.mdb"));
    ordinary.resize(4096);
    cases.push_back({"an ordinary Access database", ordinary, false});
    return cases;
}

TEST(dao_check_sysdb, answers_by_size_and_signature) {
    dao_test::scratch_dir scratch;
    for (const auto& c : sysdb_cases()) {
        SCOPED_TRACE(c.what);
        write_file("candidate", c.bytes);
        EXPECT_EQ(dao_check_sysdb("candidate"), c.accepted);
    }
}

TEST(dao_check_sysdb, a_missing_file_fails_with_the_file_error) {
    dao_test::scratch_dir scratch;
    EXPECT_THROW(dao_check_sysdb("no such file"), tk_exception);
}

struct image_case {
    const char* name;
    dao_system_db_kind kind;
    std::size_t size;
    std::uint8_t version;
};

class dao_system_db_image_test : public ::testing::TestWithParam<image_case> {};

TEST_P(dao_system_db_image_test, is_a_system_database_both_checks_accept) {
    const image_case c = GetParam();
    const auto resource = dao_system_db_resource(c.kind);
    const auto file = dao_system_db_file(c.kind);
    ASSERT_EQ(file.size(), c.size);
    ASSERT_EQ(resource.size(), c.size + 8);
    const std::uint32_t stored_length = resource[0] | (resource[1] << 8) | (resource[2] << 16) |
                                        (static_cast<std::uint32_t>(resource[3]) << 24);
    EXPECT_EQ(stored_length, c.size);
    EXPECT_EQ(std::vector<int>(resource.begin() + 4, resource.begin() + 8), std::vector<int>(4, 0));
    EXPECT_EQ(std::vector<int>(file.begin(), file.begin() + 4), (std::vector<int>{0, 1, 0, 0}));

    dao_test::scratch_dir scratch;
    write_file("image", std::vector<std::uint8_t>(file.begin(), file.end()));
    EXPECT_TRUE(dao_check_sysdb("image"));
    const jet_file_header header = jet_check_file("image", nullptr);
    EXPECT_TRUE(header.system_database);
    EXPECT_EQ(header.version, c.version);
    EXPECT_EQ(header.code_page(), 1252);
}

TEST_P(dao_system_db_image_test, holds_the_catalog_and_the_built_in_accounts) {
    const image_case c = GetParam();
    const auto file = dao_system_db_file(c.kind);
    dao_test::scratch_dir scratch;
    write_file("system.mdw", std::vector<std::uint8_t>(file.begin(), file.end()));
    // Key 1 reads Jet 3 files only; key 0 reads both.
    const int key = c.kind == dao_system_db_kind::jet3 ? 1 : 0;
    {
        auto engine = dao_test::make_engine(key);
        auto database = engine->open_db(u"system.mdw", 0x21, u"");
        EXPECT_TRUE(database->tables().empty());
        const jet_database& jet = static_cast<dao_database&>(*database).engine_database();
        std::vector<std::string> tables;
        for (const auto& table : jet.tabledefs()) {
            tables.push_back(dao_test::utf8(table->name()));
            EXPECT_TRUE(table->is_system());
        }
        EXPECT_EQ(tables, (std::vector<std::string>{"MSysAccounts", "MSysObjects"}));
        std::vector<std::string> accounts;
        for (auto rows = jet.open_recordset(u"MSysAccounts"); !rows->eof(); rows->move_next()) {
            accounts.push_back(dao_test::utf8(rows->value(1).get_wstring()));
        }
        EXPECT_EQ(accounts, (std::vector<std::string>{"Admin", "Admins", "Users"}));
    }
    {
        auto engine = dao_test::make_engine(key);
        EXPECT_NO_THROW(engine->set_ugl_info(u"system.mdw", u"admin", u""));
        EXPECT_TRUE(engine->has_workspace());
    }
    for (const char16_t* stranger : {u"Nobody", u"Users"}) {
        auto engine = dao_test::make_engine(key);
        try {
            engine->set_ugl_info(u"system.mdw", stranger, u"");
            ADD_FAILURE() << "logged in";
        } catch (const dao_exception& e) {
            EXPECT_EQ(e.number(), 3029);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(images, dao_system_db_image_test,
                         ::testing::Values(image_case{"jet4", dao_system_db_kind::jet4, 143360, 1},
                                           image_case{"jet3", dao_system_db_kind::jet3, 131072, 0}),
                         [](const ::testing::TestParamInfo<image_case>& info) {
                             return std::string(info.param.name);
                         });

TEST(dao_generator, names_the_first_free_tmp_file_and_leaves_others_alone) {
    dao_test::scratch_dir scratch;
    write_file("~tmp0000", {1});
    write_file("~tmp0001", {2});
    EXPECT_EQ(dao_generator::gen_name(), (scratch.path() / "~tmp0002").string());
    {
        dao_generator generator;
        const std::vector<std::uint8_t> bytes{9, 8, 7};
        generator.do_generate(bytes.size(), bytes.data());
        EXPECT_EQ(generator.generated_name(), (scratch.path() / "~tmp0002").string());
        write_file("~tmp0002.ldb", {3});
        EXPECT_EQ(scratch.entries(),
                  (std::vector<std::string>{"~tmp0000", "~tmp0001", "~tmp0002", "~tmp0002.ldb"}));
    }
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"~tmp0000", "~tmp0001"}));
}

TEST(dao_generator, never_writes_through_a_link_planted_under_the_name) {
    dao_test::scratch_dir scratch;
    write_file("victim", {1, 2, 3});
    // A dangling link is not a file tk_is_file_exist can open, so the name looks free.
    std::filesystem::create_symlink("absent-target", "~tmp0000");
    dao_generator generator;
    const std::vector<std::uint8_t> bytes{9};
    generator.do_generate(bytes.size(), bytes.data());
    EXPECT_EQ(generator.generated_name(), (scratch.path() / "~tmp0001").string());
    EXPECT_FALSE(std::filesystem::exists("absent-target"));
}

TEST(dao_generator, a_folder_that_cannot_be_written_fails_and_leaves_nothing) {
    dao_test::scratch_dir scratch;
    // The temporary folder is gone once it was chosen: no file can be made in it, not even
    // by root.
    std::filesystem::create_directory("gone");
    ::setenv("TMPDIR", (scratch.path() / "gone").c_str(), 1);
    std::filesystem::current_path("gone");
    std::filesystem::remove(scratch.path() / "gone");
    dao_generator generator;
    const std::vector<std::uint8_t> bytes{9};
    EXPECT_THROW(generator.do_generate(bytes.size(), bytes.data()), tk_exception);
    EXPECT_FALSE(generator.generated());
}

}  // namespace
