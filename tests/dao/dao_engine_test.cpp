// dao_engine: version keys, the temporary system database and its removal, passwords,
// the workgroup login, and damaged files, through real fixtures.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "dao/dao_exception.h"
#include "dao/dao_recordset.h"
#include "dao/workgroup/dao_system_db_image.h"
#include "dao_test_support.h"
#include "support_test_name.h"
#include "support_trace_capture.h"

namespace {

std::u16string fixture(const std::string& file) {
    return dao_test::wide(access_fixture(file));
}

std::u16string corpus(const std::string& file) {
    return dao_test::wide(corpus_fixture(file));
}

// A database file that is not there, among the fixtures.
std::u16string missing_fixture() {
    return dao_test::wide(fixtures_folder() + "/access/no-such-file.mdb");
}

// The DAO number of the failure of a call, 0 when it succeeds.
template <class Call>
std::int32_t dao_number(Call&& call) {
    try {
        call();
    } catch (const dao_exception& e) {
        EXPECT_EQ(e.code(), dao_exception::category + (e.number() & 0xFFFF));
        EXPECT_FALSE(e.message().empty());
        return e.number();
    }
    return 0;
}

// Reads every row of every listed table.
void read_everything(udb_database& database) {
    for (const auto& name : database.tables()) {
        auto recordset = database.get_table(name, udb_open_read);
        recordset->reset();
        while (!recordset->is_eof()) {
            recordset->get_item();
            recordset->next();
        }
    }
}

TEST(dao_engine, temporary_system_database_lives_as_long_as_the_engine) {
    dao_test::scratch_dir scratch;
    struct key_case {
        int key;
        std::uintmax_t size;
    };
    for (const key_case c : {key_case{0, 143360}, key_case{1, 131072}, key_case{3, 143360}}) {
        SCOPED_TRACE(c.key);
        {
            auto engine = dao_test::make_engine(c.key);
            ASSERT_TRUE(engine->generator().generated());
            EXPECT_EQ(engine->generator().generated_name(), (scratch.path() / "~tmp0000").string());
            EXPECT_EQ(std::filesystem::file_size("~tmp0000"), c.size);
            // Jet keeps a lock file beside a database in use; it goes with the database.
            std::ofstream("~tmp0000.ldb") << "lock";
        }
        EXPECT_TRUE(scratch.entries().empty());
    }
}

TEST(dao_engine, temporary_system_database_is_removed_when_a_failure_ends_the_task) {
    dao_test::scratch_dir scratch;
    try {
        auto engine = dao_test::make_engine();
        auto database = engine->open_db(missing_fixture(), 1, u"");
        FAIL() << "opened a missing file";
    } catch (const dao_exception& e) {
        EXPECT_EQ(e.number(), 3024);
    }
    EXPECT_TRUE(scratch.entries().empty());
}

TEST(dao_engine, a_system_database_that_cannot_be_written_does_not_stop_the_task) {
    dao_test::scratch_dir scratch;
    // The temporary folder is gone: no file can be made in it, not even by root.
    ::setenv("TMPDIR", (scratch.path() / "gone").c_str(), 1);
    auto engine = std::make_unique<dao_engine>();
    ASSERT_TRUE(engine->set_version_if(3));
    EXPECT_NO_THROW(engine->set_anonymous_sys_db());
    EXPECT_FALSE(engine->generator().generated());
    auto database = engine->open_db(fixture("rows.mdb"), 0x21, u"");
    EXPECT_EQ(database->tables().size(), 6u);
}

TEST(dao_engine, programming_errors_are_internal_errors) {
    dao_test::scratch_dir scratch;
    dao_engine engine;
    EXPECT_THROW(dao_engine second, tk_mail_assertion);
    EXPECT_THROW(engine.open_db(fixture("rows.mdb"), 1, u""), tk_mail_assertion);
    EXPECT_THROW(engine.set_anonymous_sys_db(), tk_mail_assertion);
    EXPECT_THROW(engine.set_version_if(2), tk_mail_assertion);
    // Before a version is loaded the error list cannot be read.
    try {
        throw dao_exception();
    } catch (const dao_exception&) {
        ADD_FAILURE() << "a DAO error without an engine object";
    } catch (const tk_exception& e) {
        EXPECT_EQ(e.level(), tk_exception::level_fatal);
    }
}

TEST(dao_engine, a_second_engine_may_follow_the_first) {
    dao_test::scratch_dir scratch;
    dao_test::make_engine().reset();
    EXPECT_NO_THROW(dao_test::make_engine());
}

struct version_case {
    int key;
    const char* file;     // of the access fixtures; null for one that is not there
    std::int32_t number;  // 0: opens
};

class dao_engine_versions : public ::testing::TestWithParam<version_case> {};

TEST_P(dao_engine_versions, each_key_opens_the_formats_its_engine_reads) {
    const version_case c = GetParam();
    dao_test::scratch_dir scratch;
    auto engine = dao_test::make_engine(c.key);
    const std::u16string path = c.file != nullptr ? fixture(c.file) : missing_fixture();
    EXPECT_EQ(dao_number([&] { engine->open_db(path, 0x21, u""); }), c.number);
}

INSTANTIATE_TEST_SUITE_P(
    keys, dao_engine_versions,
    ::testing::Values(version_case{3, "types.mdb", 0}, version_case{3, "types2016.accdb", 0},
                      version_case{0, "types.mdb", 0}, version_case{0, "types2007.accdb", 3343},
                      version_case{1, "types.mdb", 3343}, version_case{1, "types2016.accdb", 3343},
                      version_case{3, nullptr, 3024}),
    [](const ::testing::TestParamInfo<version_case>& info) {
        return "key" + std::to_string(info.param.key) + "_" +
               test_name(info.param.file != nullptr ? info.param.file : "missing_file");
    });

TEST(dao_engine, jet3_files_open_with_every_key) {
    dao_test::scratch_dir scratch;
    std::string jet3;
    for (const auto& entry :
         std::filesystem::directory_iterator(corpus_fixture("jackcess/V1997"))) {
        if (entry.path().extension() == ".mdb") {
            jet3 = entry.path().string();
            break;
        }
    }
    ASSERT_FALSE(jet3.empty());
    for (const int key : {0, 1, 3}) {
        auto engine = dao_test::make_engine(key);
        EXPECT_EQ(dao_number([&] { engine->open_db(dao_test::wide(jet3), 0x21, u""); }), 0) << key;
    }
}

struct password_case {
    const char* file;
    const char16_t* password;
    std::int32_t number;
};

class dao_engine_passwords : public ::testing::TestWithParam<password_case> {};

TEST_P(dao_engine_passwords, the_database_password_is_checked_as_access_checks_it) {
    const password_case c = GetParam();
    dao_test::scratch_dir scratch;
    auto engine = dao_test::make_engine();
    const std::u16string path = corpus(std::string("mdb-reader/password/") + c.file);
    EXPECT_EQ(dao_number([&] {
                  auto database = engine->open_db(path, 1, c.password);
                  read_everything(*database);
              }),
              c.number);
}

INSTANTIATE_TEST_SUITE_P(corpus, dao_engine_passwords,
                         ::testing::Values(password_case{"V2000_with-password.mdb", u"password", 0},
                                           password_case{"V2000_with-password.mdb", u"Password",
                                                         3031},
                                           password_case{"V2000_with-password.mdb", u"", 3031},
                                           password_case{"V2003_with-password.mdb", u"password", 0},
                                           password_case{"V2003_with-password.mdb", u"wrong", 3031},
                                           password_case{"V2003_with-password.mdb", u"", 3031},
                                           password_case{"V2000_no-password.mdb", u"", 0},
                                           password_case{"V2000_no-password.mdb", u"anything", 0},
                                           password_case{"V1997_no-password.mdb", u"", 0},
                                           password_case{"V2010_no-password.accdb", u"", 0}),
                         [](const ::testing::TestParamInfo<password_case>& info) {
                             const std::u16string password = info.param.password;
                             return test_name(info.param.file) + "_given_" +
                                    test_name(dao_test::utf8(password));
                         });

TEST(dao_engine, the_workgroup_password_never_reaches_the_trace_log) {
    dao_test::scratch_dir scratch;
    const auto image = dao_system_db_file(dao_system_db_kind::jet4);
    std::ofstream("workgroup.mdw", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    std::string text;
    {
        const trace_capture capture(1);
        auto engine = std::make_unique<dao_engine>();
        ASSERT_TRUE(engine->set_version_if(3));
        EXPECT_EQ(
            dao_number([&] { engine->set_ugl_info(u"workgroup.mdw", u"Admin", u"Secret-Word"); }),
            0);
        text = capture.text();
    }
    EXPECT_NE(text.find("dao_engine::set_ugl_info(workgroup.mdw,Admin,***)"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("Secret-Word"), std::string::npos);
}

TEST(dao_engine, an_empty_user_name_or_workgroup_path_logs_nobody_in) {
    dao_test::scratch_dir scratch;
    auto engine = dao_test::make_engine();
    engine->set_ugl_info(u"missing.mdw", u"", u"pw");
    engine->set_ugl_info(u"", u"Admin", u"pw");
    EXPECT_FALSE(engine->has_workspace());
    EXPECT_EQ(dao_number([&] { engine->open_db(fixture("rows.mdb"), 0x21, u""); }), 0);
}

TEST(dao_engine, a_missing_workgroup_file_fails_with_3028) {
    dao_test::scratch_dir scratch;
    auto engine = dao_test::make_engine();
    EXPECT_EQ(dao_number([&] { engine->set_ugl_info(u"missing.mdw", u"Admin", u""); }), 3028);
}

// Damaged copies of a real database: each fails with a DAO error, and nothing crashes,
// hangs or leaks on the way (the sanitizer build runs these too).
struct damage_case {
    const char* what;
    std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)> damage;
};

TEST(dao_engine, damaged_files_fail_with_a_dao_error) {
    const std::vector<std::uint8_t> original = read_bytes(access_fixture("rows.mdb"));
    ASSERT_EQ(original.size() % 4096, 0u);
    const std::vector<damage_case> cases{
        {"empty file", [](const auto&) { return std::vector<std::uint8_t>(); }},
        {"cut inside a page",
         [](const auto& b) {
             return std::vector<std::uint8_t>(b.begin(), b.begin() + b.size() / 2 + 1000);
         }},
        {"cut at a page boundary",
         [](const auto& b) {
             return std::vector<std::uint8_t>(b.begin(), b.begin() + (b.size() / 4096 / 2) * 4096);
         }},
        {"random bytes",
         [](const auto& b) {
             std::mt19937 random(7);
             std::vector<std::uint8_t> bytes(b.size());
             for (auto& byte : bytes) {
                 byte = static_cast<std::uint8_t>(random());
             }
             return bytes;
         }},
        {"page 0 kept, the rest random",
         [](const auto& b) {
             std::mt19937 random(11);
             std::vector<std::uint8_t> bytes(b);
             for (std::size_t i = 4096; i < bytes.size(); ++i) {
                 bytes[i] = static_cast<std::uint8_t>(random());
             }
             return bytes;
         }},
    };
    dao_test::scratch_dir scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = c.damage(original);
        std::ofstream("damaged.mdb", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        auto engine = dao_test::make_engine();
        EXPECT_NE(dao_number([&] {
                      auto database = engine->open_db(u"damaged.mdb", 1, u"");
                      read_everything(*database);
                  }),
                  0);
    }
}

}  // namespace
