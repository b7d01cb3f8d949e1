// The destination's storage fills up in the middle of a table (a small file system, or a
// database capped in size): the statement fails for every row alike, so the table ends at
// once with one error saying how many of its rows landed, and the run ends with exit code 1.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "e2e_agent.h"
#include "support_odbc.h"

namespace {

// A db2lite database on a file system of a few megabytes (a tmpfs mounted for the test),
// registered as a data source of its own.
class database_on_small_disk {
  public:
    static constexpr const char* dsn = "SMALLDISK";
    static constexpr const char* user = "MERVANE";
    static constexpr const char* password = "small-disk-secret";

    explicit database_on_small_disk(const std::string& size) : folder_("mrv_small_disk") {
        mount_point_ = folder_.path("disk");
        std::filesystem::create_directory(mount_point_);
        const std::string options = "size=" + size;
        if (mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_not_ = "a tmpfs cannot be mounted here (" + std::string(std::strerror(errno)) +
                       "); the test needs root";
            return;
        }
        mounted_ = true;
        std::string output;
        const std::string file = mount_point_ + "/database.db2lite";
        if (db2lite_fixture::run_command({"create", file, "--user", user, "--iterations", "1000"},
                                         std::string(password) + "\n", output) != 0 ||
            db2lite_fixture::run_command({"register", dsn, file, "--dir", folder_.path(),
                                          "--driver", db2lite_fixture::driver_path()},
                                         "", output) != 0) {
            why_not_ = "db2lite: " + output;
        }
    }
    ~database_on_small_disk() {
        if (mounted_) {
            umount2(mount_point_.c_str(), MNT_DETACH);
        }
    }

    const std::string& why_not() const { return why_not_; }
    std::vector<std::string> environment() const {
        return {"LC_ALL=C.UTF-8", "ODBCSYSINI=" + folder_.path(),
                "ODBCINI=" + folder_.path("odbc.ini")};
    }
    const temp_folder& folder() const { return folder_; }

  private:
    temp_folder folder_;
    std::string mount_point_;
    bool mounted_ = false;
    std::string why_not_;
};

// Converts big.mdb's Facts into a destination that runs out of room part of the way: the
// table ends with one error saying how many rows landed, which is what the table holds, and
// the run ends with exit code 1.
void expect_one_error_and_what_landed(const std::string& dsn, const std::string& user,
                                      const std::string& password,
                                      const std::vector<std::string>& environment,
                                      const temp_folder& folder) {
    process_options options;
    options.environment = environment;
    options.working_folder = folder.path();
    const std::string list = folder.write("t.txt", "Facts\n");
    const process_result result =
        run_process(MRVAGENT_PATH,
                    {"--src=" + fixture_path("big.mdb"), "--dest=" + dsn, "--user=" + user,
                     "--pswd=" + password, "--schema=big", "--tab_file=" + list},
                    options);

    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    const std::regex expected(
        "Converting database [^\n]*\\(1 tables\\)\n"
        "Converting table Facts\\(300000 records\\)\n"
        "Error:\n"
        "Facts: The file system is full\\. The copy of the table stopped there: ([0-9]+) of "
        "its 300000 rows landed\\.\n"
        "Summary: 0 tables converted, 1 failed, 0 skipped; ([0-9]+) rows landed, 0 refused\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(result.out, match, expected)) << result.out;
    EXPECT_EQ(match[1].str(), match[2].str());

    // What the error says landed is what the table holds.
    for (const std::string& setting : environment) {
        const std::size_t equals = setting.find('=');
        setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
    }
    odbc_session db(dsn, user, password);
    const std::int64_t landed = db.scalar("SELECT COUNT(*) FROM BIG.\"Facts\"");
    EXPECT_EQ(std::to_string(landed), match[1].str());
    EXPECT_GT(landed, 0);
    EXPECT_LT(landed, 300000);
}

TEST(e2e_full_disk, on_a_small_file_system_ends_the_table_at_once_with_what_landed) {
    // Room for a few ten thousand of big.mdb's 300,000 rows.
    database_on_small_disk disk("6m");
    if (!disk.why_not().empty()) {
        GTEST_SKIP() << disk.why_not();
    }
    expect_one_error_and_what_landed(disk.dsn, disk.user, disk.password, disk.environment(),
                                     disk.folder());
}

TEST(e2e_full_disk, in_a_database_capped_in_size_ends_the_table_at_once_with_what_landed) {
    // The same without root: db2lite's own cap on the database file.
    db2lite_fixture database;
    {
        std::ofstream ini(database.folder() + "/odbc.ini", std::ios::app);
        ini << "MaxSize = 6M\n";
    }
    temp_folder folder("mrv_capped");
    std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
    for (const auto& [name, value] : database.environment()) {
        environment.push_back(name + "=" + value);
    }
    expect_one_error_and_what_landed(database.dsn(), database.user(), database.password(),
                                     environment, folder);
}

}  // namespace
