#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dao/jet/jet_file_check.h"
#include "dao/jet/jet_password.h"
#include "jet_test_files.h"

namespace {

std::int32_t error_number_of(const std::string& path) {
    jet_error_list errors;
    try {
        jet_check_file(path, &errors);
    } catch (const jet_exception& e) {
        EXPECT_EQ(errors.count(), 1u);
        EXPECT_EQ(errors.item(0).number, e.number());
        EXPECT_EQ(e.code(), 0x10000 + e.number());
        return e.number();
    }
    return 0;
}

TEST(jet_file_check, accepts_every_format_of_the_fixtures) {
    struct expected {
        std::string path;
        std::uint8_t version;
        std::size_t page_size;
    };
    const std::vector<expected> cases = {
        {corpus_fixture("jackcess/V1997/testV1997.mdb"), jet_version::jet3, 2048},
        {access_fixture("types.mdb"), jet_version::jet4, 4096},
        {access_fixture("types2007.accdb"), jet_version::ace12, 4096},
        {access_fixture("types2016.accdb"), jet_version::ace16, 4096},
        {corpus_fixture("jackcess/V2019/extDateTestV2019.accdb"), jet_version::ace17, 4096},
    };
    for (const auto& c : cases) {
        const jet_file_header header = jet_check_file(c.path, nullptr);
        EXPECT_EQ(header.version, c.version) << c.path;
        EXPECT_EQ(header.page_size, c.page_size) << c.path;
        EXPECT_FALSE(header.system_database) << c.path;
    }
}

TEST(jet_file_check, refuses_damaged_and_foreign_files) {
    const std::vector<std::uint8_t> good = read_bytes(access_fixture("rows.mdb"));
    std::vector<std::uint8_t> random_bytes(good.size());
    std::mt19937 generator(7);
    for (auto& b : random_bytes) {
        b = static_cast<std::uint8_t>(generator());
    }
    std::vector<std::uint8_t> bad_version = good;
    bad_version[0x14] = 9;
    struct damaged {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<damaged> cases = {
        {"empty", {}},
        {"cut inside page 0", first_bytes(good, 100)},
        {"cut inside a later page", first_bytes(good, 4096 * 5 + 17)},
        {"only two pages", first_bytes(good, 4096 * 2)},
        {"random bytes", random_bytes},
        {"unknown version", bad_version},
        {"text", std::vector<std::uint8_t>(50000, 'x')},
    };
    for (const auto& c : cases) {
        scratch_file file(c.bytes);
        EXPECT_EQ(error_number_of(file.path()), jet_error_number::unrecognized_format) << c.what;
    }
}

TEST(jet_file_check, reports_missing_files_and_directories_as_not_found) {
    EXPECT_EQ(error_number_of("/nonexistent/x.mdb"), jet_error_number::file_not_found);
    EXPECT_EQ(error_number_of("/tmp"), jet_error_number::file_not_found);
}

// Whether an .accdb is encrypted by Office is read from its page key; its password is
// checked when the database is opened.
TEST(jet_file_check, notes_office_encryption) {
    for (const char* name : {"mdb-reader/encryption/office-agile-4.2.accdb",
                             "mdb-reader/encryption/office-agile-4.4.accdb",
                             "mdb-reader/password/V2010_with-password.accdb"}) {
        EXPECT_TRUE(jet_check_file(corpus_fixture(name), nullptr).office_encrypted) << name;
    }
    EXPECT_FALSE(
        jet_check_file(corpus_fixture("mdb-reader/password/V2010_no-password.accdb"), nullptr)
            .office_encrypted);
}

TEST(jet_password, reads_the_stored_password_of_jet3_and_jet4) {
    struct expected {
        const char* name;
        std::u16string password;
    };
    const std::vector<expected> cases = {
        {"V1997_no-password.mdb", u""},           {"V2000_no-password.mdb", u""},
        {"V2003_no-password.mdb", u""},           {"V2000_with-password.mdb", u"password"},
        {"V2003_with-password.mdb", u"password"},
    };
    for (const auto& c : cases) {
        const auto header =
            jet_check_file(corpus_fixture(std::string("mdb-reader/password/") + c.name), nullptr);
        EXPECT_EQ(jet_stored_password(header), c.password) << c.name;
        EXPECT_TRUE(jet_password_matches(header, c.password)) << c.name;
        EXPECT_EQ(jet_password_matches(header, u"Password"), c.password.empty()) << c.name;
        EXPECT_EQ(jet_password_matches(header, u""), c.password.empty()) << c.name;
    }
}

TEST(jet_password, takes_the_password_from_a_connect_string) {
    EXPECT_EQ(jet_connect_password(u";pwd=secret"), u"secret");
    EXPECT_EQ(jet_connect_password(u";PWD=a b;x=1"), u"a b");
    EXPECT_EQ(jet_connect_password(u""), u"");
    EXPECT_EQ(jet_connect_password(u";pwd="), u"");
    EXPECT_EQ(jet_connect_password(u"uid=x"), u"");
}

}  // namespace
