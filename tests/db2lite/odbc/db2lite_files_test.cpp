// The files a db2lite database lives in and writes: made for their owner only, never
// written through a link or into a pipe, and a database that cannot be written says so.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "db2lite_fixture.h"
#include "db2lite_odbc_client.h"

namespace {

using namespace db2lite_client;

mode_t mode_of(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The database holds every converted row and the users' password hashes.
TEST(db2lite_files, database_and_its_log_files_are_0600_under_umask_022) {
    const mode_t previous = umask(022);
    db2lite_fixture db;
    db.use_environment();
    environment env;
    connection dbc(env);
    ASSERT_EQ(dbc.connect(db.dsn(), db.user(), db.password()), SQL_SUCCESS) << describe(dbc.diag());
    statement stmt(dbc);
    ASSERT_EQ(stmt.exec("CREATE TABLE T (ID INTEGER)"), SQL_SUCCESS) << describe(stmt.diag());
    umask(previous);
    for (const std::string suffix : {"", "-wal", "-shm"}) {
        ASSERT_TRUE(std::filesystem::exists(db.database_file() + suffix)) << suffix;
        EXPECT_EQ(mode_of(db.database_file() + suffix), 0600u) << suffix;
    }
    EXPECT_EQ(mode_of(db.statement_log_file()), 0600u);
}

struct log_case {
    const char* what;
    // Makes the thing under the log's name; returns what must stay unchanged, if anything.
    std::string (*plant)(const std::string& log, const std::string& folder);
    const char* reason;
    friend void PrintTo(const log_case& c, std::ostream* os) { *os << c.what; }
};

class db2lite_statement_log_test : public ::testing::TestWithParam<log_case> {};

TEST_P(db2lite_statement_log_test, a_log_that_is_not_a_regular_file_refuses_the_connection) {
    db2lite_fixture db;
    db.use_environment();
    std::filesystem::remove(db.statement_log_file());
    const std::string kept = GetParam().plant(db.statement_log_file(), db.folder());
    environment env;
    connection dbc(env);
    EXPECT_EQ(dbc.connect(db.dsn(), db.user(), db.password()), SQL_ERROR);
    const auto records = dbc.diag();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].native, -901);
    EXPECT_NE(
        records[0].message.find(std::string("StatementLog cannot be opened: ") + GetParam().reason),
        std::string::npos)
        << records[0].message;
    if (!kept.empty()) {
        EXPECT_EQ(read_file(kept), "precious\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    kinds, db2lite_statement_log_test,
    ::testing::Values(log_case{"symbolic_link",
                               [](const std::string& log, const std::string& folder) {
                                   const std::string target = folder + "/precious.txt";
                                   std::ofstream(target) << "precious\n";
                                   std::filesystem::create_symlink(target, log);
                                   return target;
                               },
                               "it is a symbolic link"},
                      log_case{"fifo",
                               [](const std::string& log, const std::string&) {
                                   mkfifo(log.c_str(), 0600);
                                   return std::string();
                               },
                               "it is not a regular file"},
                      log_case{"folder",
                               [](const std::string& log, const std::string&) {
                                   std::filesystem::create_directory(log);
                                   return std::string();
                               },
                               "it is a folder"}),
    [](const auto& info) { return std::string(info.param.what); });

// Root writes any file, so the file system is made read-only instead.
TEST(db2lite_files, a_database_that_cannot_be_written_is_named_in_the_message) {
    db2lite_fixture db;
    const std::string mount_point = db.folder() + "/readonly";
    std::filesystem::create_directory(mount_point);
    if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=4m") != 0) {
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
    }
    const std::string copy = mount_point + "/database.db2lite";
    std::filesystem::copy_file(db.database_file(), copy);
    const bool remounted =
        mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    std::string message;
    if (remounted) {
        environment env;
        connection dbc(env);
        EXPECT_EQ(dbc.driver_connect("DRIVER=" + db2lite_fixture::driver_path() + ";DATABASE=" +
                                     copy + ";UID=" + db.user() + ";PWD=" + db.password()),
                  SQL_ERROR);
        const auto records = dbc.diag();
        message = records.empty() ? "" : records[0].message;
    }
    umount2(mount_point.c_str(), MNT_DETACH);
    if (!remounted) {
        GTEST_SKIP() << "the tmpfs cannot be made read-only here";
    }
    EXPECT_NE(message.find("SQL0901N"), std::string::npos) << message;
    EXPECT_NE(
        message.find("the database file " + copy + " cannot be written: Read-only file system"),
        std::string::npos)
        << message;
}

}  // namespace
