// MRVAGENT run as a process: what it prints, where, and its exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "agent_process.h"

namespace {

const std::string usage_text =
    "Mervane console agent, version 1.1 (c) 2026 Quillmark\n"
    "Usage: MRVAGENT.EXE OPTIONS\n"
    "\n"
    "   --accp=...     MS Access database password\n"
    "   --dest=...     DB2 database name\n"
    "   --help         display this help message and exit\n"
    "   --list         list the database's tables and saved queries, then exit\n"
    "   --logfile=...  path to the file where execution trace will be written\n"
    "   --mode=...     how to process tables that already exist in DB2 database\n"
    "                  (0 - overwrite, 1 - merge, 2 - skip)\n"
    "   --profile=...  path to the file to load conversion settings from\n"
    "   --pswd=...     DB2 user password\n"
    "   --schema=...   DB2 schema name\n"
    "   --silent       disable program output\n"
    "   --skip_idx     skip converting indexes\n"
    "   --src=...      MS Access database name\n"
    "   --sysdb=...    path to MS Access workgroup information file (*.mdw)\n"
    "   --tab_def      convert table definitions only\n"
    "   --tab_file=... file containing the list of tables to convert\n"
    "                  (one table name per line)\n"
    "   --uglu=...     user name for MS Access user-level security\n"
    "   --uglp=...     password for MS Access user-level security\n"
    "   --uppercase    make table/field names uppercase\n"
    "   --user=...     DB2 user name\n"
    "\n"
    "NOTES:\n"
    "   1) If you omit 'tab_file' parameter, all database tables will be converted\n"
    "   2) If you omit 'mode' parameter, default mode 'overwrite the entire\n"
    "      database' will be used.\n"
    "   3) Command line parameters that contain spaces should be enclosed in\n"
    "      quotes (for example --dest=&quot;my database.mdb&quot;)\n";

// The complete set of options of a run, without a table-list file.
const std::vector<std::string> complete = {"--dest=MRVDB", "--src=/data/north.mdb",
                                           "--schema=sales"};

std::vector<std::string> with(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Complete options go on to the source check, which fails on a file that is not there:
// reported by the error policy on the standard output, and nothing is converted.
bool reached_the_run(const agent_result& result) {
    return result.exit_code == 255 && result.err.empty() &&
           result.out.rfind("Error:\nCould not find file '", 0) == 0;
}

struct usage_case {
    const char* what;
    std::vector<std::string> arguments;
    friend void PrintTo(const usage_case& c, std::ostream* os) { *os << c.what; }
};

class agent_usage_test : public ::testing::TestWithParam<usage_case> {};

TEST_P(agent_usage_test, prints_the_usage_on_standard_error_and_exits_with_255) {
    const agent_result result = run_agent(GetParam().arguments);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err, usage_text);
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    cases, agent_usage_test,
    ::testing::Values(usage_case{"no_argument", {}}, usage_case{"help", {"--help"}},
                      usage_case{"help_after_complete_options", with(complete, {"--help"})},
                      usage_case{"help_prefix_matches", {"--helpme"}},
                      usage_case{"help_before_silent", {"--help", "--silent"}},
                      usage_case{"unknown_argument", with(complete, {"--colour=red"})},
                      usage_case{"mode_without_equals", with(complete, {"--mode"})},
                      usage_case{"option_in_upper_case", with(complete, {"--SILENT"})}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(agent_silent_test, silent_before_help_prints_nothing) {
    const agent_result result = run_agent({"--silent", "--help"});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
}

TEST(agent_silent_test, silent_prefix_matches_and_silences_a_level_1_error) {
    const agent_result result = run_agent(with(complete, {"--silentX"}));
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
}

TEST(agent_mode_test, modes_0_to_3_are_accepted) {
    for (const char* mode : {"0", "1", "2", "3"}) {
        const agent_result result = run_agent({std::string("--mode=") + mode});
        EXPECT_EQ(result.exit_code, 255) << mode;
        EXPECT_EQ(result.err, "You should enter DB2 database name\n") << mode;
        EXPECT_TRUE(reached_the_run(run_agent(with(complete, {std::string("--mode=") + mode}))))
            << mode;
    }
}

TEST(agent_mode_test, other_mode_values_are_refused) {
    for (const char* mode : {"03", "-1", "x", "", "4", "+1", " 1", "1 ", "99999999999999999999"}) {
        const agent_result result = run_agent(with(complete, {std::string("--mode=") + mode}));
        EXPECT_EQ(result.exit_code, 255) << mode;
        EXPECT_EQ(result.err, "Invalid merge/overwrite mode\n") << mode;
        EXPECT_EQ(result.out, "") << mode;
    }
}

TEST(agent_mode_test, an_invalid_mode_ends_before_later_options_are_read) {
    const agent_result result = run_agent({"--mode=7", "--help"});
    EXPECT_EQ(result.err, "Invalid merge/overwrite mode\n");
}

struct missing_case {
    const char* what;
    std::vector<std::string> arguments;
    const char* message;
    friend void PrintTo(const missing_case& c, std::ostream* os) { *os << c.what; }
};

class agent_missing_setting_test : public ::testing::TestWithParam<missing_case> {};

TEST_P(agent_missing_setting_test, names_the_first_missing_setting) {
    const agent_result result = run_agent(GetParam().arguments);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err, std::string(GetParam().message) + "\n");
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    cases, agent_missing_setting_test,
    ::testing::Values(
        missing_case{"nothing", {"--tab_def"}, "You should enter DB2 database name"},
        missing_case{"dest_before_src", {"--src=a.mdb"}, "You should enter DB2 database name"},
        missing_case{"empty_dest",
                     {"--dest=", "--src=a.mdb", "--schema=S"},
                     "You should enter DB2 database name"},
        missing_case{"src", {"--dest=DB"}, "You should enter MS Access database name"},
        missing_case{"src_before_schema",
                     {"--dest=DB", "--user=u"},
                     "You should enter MS Access database name"},
        missing_case{"schema", {"--dest=DB", "--src=a.mdb"}, "You should enter DB2 schema name"},
        missing_case{"unreadable_profile_before_schema",
                     {"--dest=DB", "--src=a.mdb", "--profile=/nonexistent/p.mrv"},
                     "Profile file '/nonexistent/p.mrv' cannot be loaded: does not exist.\n"
                     "Please verify the correct path/name was given."}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(agent_missing_setting_test, complete_options_reach_the_run) {
    const agent_result result = run_agent(complete);
    EXPECT_TRUE(reached_the_run(result)) << result.out << result.err;
    // The run ends where it could not start, with its summary.
    EXPECT_EQ(result.out,
              "Error:\nCould not find file '/data/north.mdb'.\n"
              "Summary: 0 tables converted, 0 failed, 0 skipped; 0 rows landed, 0 refused\n");
    EXPECT_EQ(result.exit_code, 255);
}

TEST(agent_profile_test, a_loaded_profile_makes_the_schema_option_unneeded) {
    temp_folder folder;
    const std::string profile = folder.write(
        "p.mrv", "[Generic settings]\r\nsrc=/data/from_profile.mdb\r\ndest=PROFDB\r\n");
    EXPECT_TRUE(reached_the_run(run_agent({"--profile=" + profile})));
    EXPECT_TRUE(reached_the_run(run_agent({"--src=x.mdb", "--profile=" + profile})));
}

TEST(agent_profile_test, a_profile_with_a_key_before_its_first_section_is_not_loaded) {
    temp_folder folder;
    const std::string profile =
        folder.write("p.mrv", "src=/data/a.mdb\r\n[Generic settings]\r\ndest=PROFDB\r\n");
    const agent_result result = run_agent({"--profile=" + profile});
    EXPECT_EQ(result.err, "Profile file '" + profile +
                              "' cannot be loaded: line 1 comes before the first [section] "
                              "header.\nPlease verify the correct path/name was given.\n");
}

TEST(agent_tab_file_test, a_missing_table_list_file_ends_the_program) {
    const agent_result result = run_agent(with(complete, {"--tab_file=/nonexistent/tables.txt"}));
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err,
              "Table names file does not exist.\nPlease verify the correct path/name was given.\n");
}

TEST(agent_tab_file_test, a_folder_is_not_a_table_list_file) {
    temp_folder folder;
    const agent_result result = run_agent(with(complete, {"--tab_file=" + folder.path("")}));
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err, "Table names file '" + folder.path("") +
                              "' is a folder, not a file.\nPlease verify the correct "
                              "path/name was given.\n");
}

TEST(agent_tab_file_test, bom_blank_lines_and_trailing_blanks_are_read) {
    temp_folder folder;
    const std::string tables =
        folder.write("tables.txt",
                     "\xEF\xBB\xBFOrders\r\n\r\n\nCustomers  \r\nStra\xC3\x9F"
                     "e\n");
    EXPECT_TRUE(reached_the_run(run_agent(with(complete, {"--tab_file=" + tables}))));
}

TEST(agent_tab_file_test, a_name_longer_than_254_bytes_is_refused_with_its_line) {
    temp_folder folder;
    const std::string tables = folder.write(
        "tables.txt", "Orders\n" + std::string(254, 'a') + "\n\n" + std::string(255, 'b') + "\n");
    const agent_result result = run_agent(with(complete, {"--tab_file=" + tables}));
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err, "Table names file, line 4: a table name is longer than 254 bytes.\n");
    EXPECT_EQ(result.out, "");
}

TEST(agent_logfile_test, a_read_only_log_file_is_a_level_1_error) {
    temp_folder folder;
    const std::string log = folder.write("trace.log", "kept\n");
    chmod(log.c_str(), 0444);
    agent_run_options options;
    options.unprivileged = true;
    const agent_result result = run_agent(with(complete, {"--logfile=" + log}), options);
    if (result.exit_code == cannot_drop_privileges) {
        GTEST_SKIP() << "cannot run the agent as an ordinary user";
    }
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.out, "Error:\nLogfile name specifies an existing read-only file.\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(log), "kept\n");

    const agent_result silent =
        run_agent(with(complete, {"--silent", "--logfile=" + log}), options);
    EXPECT_EQ(silent.exit_code, 255);
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(silent.err, "");
}

TEST(agent_logfile_test, a_log_file_in_a_missing_folder_is_a_level_1_error) {
    const agent_result result = run_agent(with(complete, {"--logfile=/nonexistent/dir/trace.log"}));
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.out,
              "Error:\nLogfile path does not exist. Please verify the correct path was given.\n");
    EXPECT_EQ(result.err, "");
}

TEST(agent_logfile_test, the_log_starts_fresh_and_holds_the_level_3_messages) {
    temp_folder folder;
    const std::string log = folder.write("trace.log", "old run\n");
    const agent_result result = run_agent({"--logfile=" + log, "--mode=9"});
    EXPECT_EQ(result.err, "Invalid merge/overwrite mode\n");
    EXPECT_EQ(read_file(log), "Invalid merge/overwrite mode\n");

    run_agent(with(complete, {"--logfile=" + log}));
    const std::string trace = read_file(log);
    EXPECT_EQ(trace.find("old run"), std::string::npos) << trace;
    const std::string reported = "Error:\nCould not find file '/data/north.mdb'.\n";
    ASSERT_GE(trace.size(), reported.size()) << trace;
    EXPECT_EQ(trace.substr(trace.size() - reported.size()), reported) << trace;
}

TEST(agent_logfile_test, an_empty_log_file_name_writes_no_log) {
    EXPECT_TRUE(reached_the_run(run_agent(with(complete, {"--logfile="}))));
}

std::string hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(agent_internal_error_test, a_21st_unknown_argument_is_an_internal_error_even_when_silent) {
    std::vector<std::string> arguments = with(complete, {"--silent"});
    for (int i = 0; i < 21; ++i) {
        arguments.push_back("unknown" + std::to_string(i));
    }
    const agent_result result = run_agent(arguments);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.out,
              "Internal error: Internal error: \ncode=" + hex("..\\TK/tk_cmdli\\52") + "\n");
    EXPECT_EQ(result.err, "");

    arguments.pop_back();
    EXPECT_EQ(run_agent(arguments).out, "") << "20 unknown arguments only show the usage";
}

}  // namespace
