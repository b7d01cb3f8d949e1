// Files named on the command line that are not what they should be: a pipe, a device, a
// folder, a link, a file without end. Each ends the agent at once with a message; none
// blocks it, feeds it without end or is written through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "agent_process.h"
#include "support_fixtures.h"

namespace {

// Enough for a run that refuses a file at once, far less than a blocked one would take.
constexpr int time_limit = 20;
constexpr int killed_by_time_limit = 137;

enum class file_kind { fifo, dev_zero, folder };

struct file_case {
    const char* what;
    const char* option;
    file_kind kind;
    // The message, on the standard output (error policy) or error (option reading).
    const char* message_part;
    friend void PrintTo(const file_case& c, std::ostream* os) { *os << c.what; }
};

class agent_file_kind_test : public ::testing::TestWithParam<file_case> {};

TEST_P(agent_file_kind_test, ends_at_once_with_a_message) {
    temp_folder folder;
    std::string path;
    switch (GetParam().kind) {
        case file_kind::fifo:
            path = folder.path("named_pipe");
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            break;
        case file_kind::dev_zero:
            path = "/dev/zero";
            break;
        case file_kind::folder:
            path = folder.path("a_folder");
            std::filesystem::create_directory(path);
            break;
    }
    std::vector<std::string> arguments = {"--dest=MRVDB", "--schema=S"};
    if (std::string(GetParam().option) != "--src=") {
        arguments.push_back("--src=" + access_fixture("demo.mdb"));
    }
    arguments.push_back(GetParam().option + path);
    const bool workgroup = std::string(GetParam().option) == "--sysdb=";
    if (workgroup) {
        arguments.push_back("--uglu=admin");
    }
    agent_run_options options;
    options.time_limit_seconds = time_limit;
    const agent_result result = run_agent(arguments, options);
    ASSERT_NE(result.exit_code, killed_by_time_limit) << "the agent blocked on " << path;
    EXPECT_EQ(result.exit_code, 255);
    const std::string said = result.out + result.err;
    EXPECT_NE(said.find(GetParam().message_part), std::string::npos) << said;
    if (!workgroup) {
        EXPECT_NE(said.find(path), std::string::npos) << "the message names the file: " << said;
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, agent_file_kind_test,
    ::testing::Values(
        file_case{"src_fifo", "--src=", file_kind::fifo,
                  "is a pipe, a device or a socket, not an MS Access database file."},
        file_case{"src_dev_zero", "--src=", file_kind::dev_zero,
                  "is a pipe, a device or a socket, not an MS Access database file."},
        file_case{"src_folder", "--src=", file_kind::folder,
                  "is a folder, not an MS Access database file."},
        file_case{"tab_file_fifo", "--tab_file=", file_kind::fifo,
                  "is not a regular file (a pipe, a device or a socket)."},
        file_case{"tab_file_dev_zero", "--tab_file=", file_kind::dev_zero,
                  "is not a regular file (a pipe, a device or a socket)."},
        file_case{"tab_file_folder", "--tab_file=", file_kind::folder, "is a folder, not a file."},
        file_case{"profile_fifo", "--profile=", file_kind::fifo,
                  "cannot be loaded: is not a regular file (a pipe, a device or a socket)."},
        file_case{"profile_dev_zero", "--profile=", file_kind::dev_zero,
                  "cannot be loaded: is not a regular file (a pipe, a device or a socket)."},
        file_case{"profile_folder", "--profile=", file_kind::folder,
                  "cannot be loaded: is a folder, not a file."},
        file_case{"logfile_fifo", "--logfile=", file_kind::fifo, "': it is not a regular file."},
        file_case{"logfile_dev_zero", "--logfile=", file_kind::dev_zero,
                  "': it is not a regular file."},
        file_case{"logfile_folder", "--logfile=", file_kind::folder, "': it is a folder."},
        // Access's own message, which names no file.
        file_case{"sysdb_fifo", "--sysdb=", file_kind::fifo,
                  "The workgroup information file is missing"},
        file_case{"sysdb_dev_zero", "--sysdb=", file_kind::dev_zero,
                  "The workgroup information file is missing"}),
    [](const auto& info) { return std::string(info.param.what); });

struct profile_case {
    const char* what;
    std::string bytes;
    const char* reason;
    friend void PrintTo(const profile_case& c, std::ostream* os) { *os << c.what; }
};

class agent_unloadable_profile_test : public ::testing::TestWithParam<profile_case> {};

TEST_P(agent_unloadable_profile_test, says_why_instead_of_asking_for_a_database_name) {
    temp_folder folder;
    const std::string profile = folder.write("p.mrv", GetParam().bytes);
    const agent_result result = run_agent({"--profile=" + profile});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err, "Profile file '" + profile + "' cannot be loaded: " + GetParam().reason +
                              ".\nPlease verify the correct path/name was given.\n");
}

std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    cases, agent_unloadable_profile_test,
    ::testing::Values(
        profile_case{"empty", "", "is empty: it holds no [section] and no setting"},
        profile_case{"blank_lines", "\r\n  \n\n", "is empty: it holds no [section] and no setting"},
        profile_case{"bom", "\xEF\xBB\xBF[Generic settings]\r\ndest=DB\r\n",
                     "begins with a byte-order mark; a profile is saved without one"},
        profile_case{"utf16", utf16le("[Generic settings]\r\ndest=DB\r\n"),
                     "is in UTF-16; a profile is read in UTF-8"},
        profile_case{"binary", std::string("\x01\x02\x03\x04garbage\x7F", 12),
                     "line 1 comes before the first [section] header"},
        profile_case{"over_long_line",
                     "[Generic settings]\r\nsrc=" + std::string(4092, 'a') + "\r\n",
                     "line 2 is longer than 4095 bytes"},
        profile_case{"nul_in_a_value",
                     std::string("[Generic settings]\r\ndest=DB\r\n[DB2 settings]\r\npassword=ab") +
                         std::string(1, '\0') + "cd\r\n",
                     "line 4 holds a NUL character"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(agent_unloadable_profile_test, a_missing_profile_is_named) {
    const agent_result result = run_agent({"--dest=DB", "--profile=/nonexistent/p.mrv"});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err,
              "Profile file '/nonexistent/p.mrv' cannot be loaded: does not exist.\n"
              "Please verify the correct path/name was given.\n");
}

TEST(agent_unloadable_profile_test, a_profile_over_4_mib_is_refused_unread) {
    temp_folder folder;
    const std::string profile =
        folder.write("p.mrv", "[Generic settings]\n" + std::string(5 << 20, '\n'));
    const agent_result result = run_agent({"--profile=" + profile});
    EXPECT_NE(result.err.find("cannot be loaded: is larger than 4194304 bytes."), std::string::npos)
        << result.err;
}

TEST(agent_tab_file_hostile_test, a_nul_in_a_name_is_refused_with_its_line) {
    temp_folder folder;
    const std::string tables = folder.write("tables.txt", std::string("Orders\nCusto\0mers\n", 17));
    const agent_result result =
        run_agent({"--dest=DB", "--src=x.mdb", "--schema=S", "--tab_file=" + tables});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err, "Table names file, line 2: a table name holds a NUL character.\n");
}

TEST(agent_tab_file_hostile_test, a_list_over_4_mib_is_refused_unread) {
    temp_folder folder;
    const std::string tables = folder.write("tables.txt", std::string(5 << 20, 'a'));
    const agent_result result =
        run_agent({"--dest=DB", "--src=x.mdb", "--schema=S", "--tab_file=" + tables});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_NE(result.err.find("is larger than 4194304 bytes."), std::string::npos) << result.err;
}

// A list that names no table (empty, blank lines, a byte-order mark alone) would make a run
// that converts nothing and ends well: refused before anything is opened.
TEST(agent_tab_file_hostile_test, a_list_naming_no_table_is_refused) {
    temp_folder folder;
    for (const std::string& bytes : {std::string(), std::string("\n\r\n\n"),
                                     std::string("\xEF\xBB\xBF"), std::string("\xFF\xFE", 2)}) {
        const std::string tables = folder.write("tables.txt", bytes);
        const agent_result result =
            run_agent({"--dest=DB", "--src=x.mdb", "--schema=S", "--tab_file=" + tables});
        EXPECT_EQ(result.exit_code, 255) << bytes.size();
        EXPECT_EQ(result.err, "Table names file '" + tables +
                                  "' names no table.\nPlease verify the correct path/name was "
                                  "given.\n");
    }
}

TEST(agent_message_test, control_characters_of_a_name_are_shown_escaped) {
    const agent_result result =
        run_agent({"--dest=DB", "--schema=S", "--src=/nonexistent/\x1b[2Jevil\x07.mdb"});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("/nonexistent/\\x1B[2Jevil\\x07.mdb"), std::string::npos)
        << result.out;
}

TEST(agent_logfile_hostile_test, a_symbolic_link_is_refused_and_its_target_kept) {
    temp_folder folder;
    const std::string target = folder.write("precious.txt", "keep me\n");
    const std::string link = folder.path("trace.log");
    std::filesystem::create_symlink(target, link);
    const agent_result result =
        run_agent({"--dest=DB", "--schema=S", "--src=x.mdb", "--logfile=" + link});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_NE(result.out.find("Cannot open the trace log '" + link + "': it is a symbolic link."),
              std::string::npos)
        << result.out << result.err;
    EXPECT_EQ(read_file(target), "keep me\n");
}

TEST(agent_logfile_hostile_test, a_new_log_is_0600_under_umask_022) {
    temp_folder folder;
    const std::string log = folder.path("trace.log");
    const mode_t previous = umask(022);
    run_agent({"--logfile=" + log, "--dest=DB", "--schema=S", "--src=x.mdb"});
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(agent_logfile_hostile_test, a_log_on_dev_full_is_refused_and_the_device_left_alone) {
    const agent_result result =
        run_agent({"--logfile=/dev/full", "--dest=DB", "--schema=S", "--src=x.mdb"});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_NE(result.out.find("Cannot open the trace log '/dev/full': it is not a regular file."),
              std::string::npos)
        << result.out;
    struct stat info {};
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

}  // namespace
