// Passwords kept where only the user sees them: from the environment or typed at the
// terminal without echo, never readable in the process list, never in a core dump; and a
// killed run leaves no temporary file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e_agent.h"
#include "e2e_catalog.h"
#include "e2e_terminal.h"
#include "support_fixtures.h"

namespace {

std::string password_mdb() {
    return corpus_fixture("mdb-reader/password/V2003_with-password.mdb");
}

std::vector<std::string> environment_of(const agent_destination& destination,
                                        const std::vector<std::string>& more) {
    return agent_environment(destination, more);
}

// The profile holds no password: the Access password comes from --accp=, the DB2 password
// from the environment, and the password-protected database converts.
TEST(secrets_test, a_profile_run_converts_a_protected_database_with_accp_and_the_environment) {
    agent_destination destination;
    const std::string profile = destination.write(
        "p.mrv", "[Generic settings]\r\nsrc=" + password_mdb() +
                     "\r\ndest=" + destination.database().dsn() + "\r\n[DB2 settings]\r\nuser=" +
                     destination.database().user() + "\r\nschema=opened\r\n");
    process_options options;
    options.environment =
        environment_of(destination, {"MRV_DB2_PASSWORD=" + destination.database().password()});
    options.working_folder = destination.folder().path();
    const std::vector<std::string> arguments = {
        "--profile=" + profile, "--accp=password",
        "--tab_file=" + destination.table_list("t.txt", {"Table1"})};
    const process_result result = run_process(MRVAGENT_PATH, arguments, options);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(row_count(destination.session(), "OPENED", "Table1"), 3);

    const process_result without =
        run_process(MRVAGENT_PATH, {"--profile=" + profile, arguments[2]}, options);
    EXPECT_EQ(without.exit_code, 255);
    EXPECT_TRUE(has_error_line(without, "Not a valid password.")) << without.out << without.err;
}

// Both passwords typed at a pseudo-terminal: asked for, not echoed, used.
TEST(secrets_test, passwords_given_empty_are_asked_at_the_terminal_without_echo) {
    agent_destination destination;
    terminal_agent agent(
        {"--src=" + password_mdb(), "--dest=" + destination.database().dsn(),
         "--user=" + destination.database().user(), "--pswd=", "--accp=", "--schema=typed",
         "--tab_file=" + destination.table_list("t.txt", {"Table1"})},
        environment_of(destination, {}), destination.folder().path());
    ASSERT_TRUE(agent.wait_for("DB2 password: ")) << agent.screen();
    agent.type(destination.database().password() + "\n");
    ASSERT_TRUE(agent.wait_for("MS Access database password: ")) << agent.screen();
    agent.type("password\n");
    EXPECT_EQ(agent.finish(), 0) << agent.screen();
    EXPECT_EQ(agent.screen().find(destination.database().password()), std::string::npos)
        << agent.screen();
    EXPECT_EQ(agent.screen().find("password\r\n"), std::string::npos) << agent.screen();
    EXPECT_EQ(row_count(destination.session(), "TYPED", "Table1"), 3);
}

// A password given on the command line is blanked there as soon as it is read: while the
// agent waits at its next prompt, /proc (what ps shows) no longer holds it.
TEST(secrets_test, a_password_option_is_not_left_in_the_process_list) {
    agent_destination destination;
    const std::string db2_password = destination.database().password();
    terminal_agent agent(
        {"--src=" + password_mdb(), "--dest=" + destination.database().dsn(),
         "--user=" + destination.database().user(), "--pswd=" + db2_password,
         "--accp=", "--schema=listed", "--tab_file=" + destination.table_list("t.txt", {"Table1"})},
        environment_of(destination, {}), destination.folder().path());
    ASSERT_TRUE(agent.wait_for("MS Access database password: ")) << agent.screen();
    const std::string listed = visible_command_line(agent.pid());
    EXPECT_NE(listed.find("--pswd=*"), std::string::npos) << listed;
    EXPECT_EQ(listed.find(db2_password), std::string::npos) << listed;
    agent.type("password\n");
    EXPECT_EQ(agent.finish(), 0) << agent.screen();
}

TEST(secrets_test, without_a_terminal_an_empty_password_option_says_where_else_to_give_it) {
    agent_destination destination;
    const process_result result =
        destination.run({"--src=" + password_mdb(), "--dest=" + destination.database().dsn(),
                         "--user=u", "--pswd=", "--schema=s"});
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.err,
              "The password of --pswd= cannot be asked: there is no terminal. Set "
              "MRV_DB2_PASSWORD instead.\n");
}

// The core pattern of the machine decides where a core goes; only a plain file name in
// the working folder can be checked here.
bool cores_land_in_the_working_folder() {
    std::ifstream pattern("/proc/sys/kernel/core_pattern");
    std::string text;
    std::getline(pattern, text);
    return !text.empty() && text[0] != '|' && text.find('/') == std::string::npos;
}

bool folder_has_core(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("core", 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST(secrets_test, the_agent_leaves_no_core_dump_holding_its_passwords) {
    if (!cores_land_in_the_working_folder()) {
        GTEST_SKIP() << "core dumps do not go to the working folder on this machine";
    }
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    rlimit previous{};
    getrlimit(RLIMIT_CORE, &previous);
    if (setrlimit(RLIMIT_CORE, &unlimited) != 0) {
        GTEST_SKIP() << "core dumps cannot be enabled here";
    }
    agent_destination destination;
    // The same signal dumps a core of an ordinary program here: the check means something.
    const pid_t control = fork();
    if (control == 0) {
        if (chdir(destination.folder().path().c_str()) == 0) {
            execl("/bin/sleep", "sleep", "30", nullptr);
        }
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(control, SIGQUIT);
    waitpid(control, nullptr, 0);
    const bool control_dumped = folder_has_core(destination.folder().path());
    for (const auto& entry : std::filesystem::directory_iterator(destination.folder().path())) {
        if (entry.path().filename().string().rfind("core", 0) == 0) {
            std::filesystem::remove(entry.path());
        }
    }
    {
        terminal_agent agent(
            {"--src=" + password_mdb(), "--dest=DB", "--pswd=db2-secret", "--accp=", "--schema=s"},
            environment_of(destination, {}), destination.folder().path());
        ASSERT_TRUE(agent.wait_for("MS Access database password: ")) << agent.screen();
        kill(agent.pid(), SIGQUIT);
        EXPECT_EQ(agent.finish(), 1000 + SIGQUIT);
    }
    setrlimit(RLIMIT_CORE, &previous);
    if (!control_dumped) {
        GTEST_SKIP() << "no core of an ordinary program was written either";
    }
    EXPECT_FALSE(folder_has_core(destination.folder().path()));
}

bool has_temporary_database(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("~tmp", 0) == 0) {
            return true;
        }
    }
    return false;
}

struct signal_case {
    const char* what;
    int signal;
    friend void PrintTo(const signal_case& c, std::ostream* os) { *os << c.what; }
};

class signalled_run_test : public ::testing::TestWithParam<signal_case> {};

// The temporary system database lives while the engine does; a run ended by a signal
// removes it too.
TEST_P(signalled_run_test, removes_the_temporary_system_database) {
    agent_destination destination;
    terminal_agent agent(
        {"--src=" + fixture_path("big.mdb"), "--dest=" + destination.database().dsn(),
         "--user=" + destination.database().user(), "--schema=killed",
         "--pswd=" + destination.database().password(),
         "--tab_file=" + destination.table_list("t.txt", {"Facts"})},
        environment_of(destination, {}), destination.folder().path());
    ASSERT_TRUE(agent.wait_for("Converting table")) << agent.screen();
    ASSERT_TRUE(has_temporary_database(destination.folder().path()));
    kill(agent.pid(), GetParam().signal);
    EXPECT_EQ(agent.finish(), 1000 + GetParam().signal) << agent.screen();
    EXPECT_FALSE(has_temporary_database(destination.folder().path()));
}

INSTANTIATE_TEST_SUITE_P(
    signals, signalled_run_test,
    ::testing::Values(signal_case{"sigint", SIGINT}, signal_case{"sigterm", SIGTERM},
                      signal_case{"sighup", SIGHUP}, signal_case{"sigquit", SIGQUIT},
                      signal_case{"sigusr1", SIGUSR1}, signal_case{"sigusr2", SIGUSR2},
                      signal_case{"sigpipe", SIGPIPE}, signal_case{"sigalrm", SIGALRM}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
