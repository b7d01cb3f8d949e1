// unixODBC's isql against db2lite: a session that creates a table, inserts, selects and
// lists the tables.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "db2lite_fixture.h"

extern char** environ;

namespace {

// Runs `isql` with the fixture's data source and `input`; returns its exit status.
int run_isql(const db2lite_fixture& db, const std::string& input, std::string& output) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "ODBCSYSINI" && name != "ODBCINI" && name != "LD_PRELOAD" &&
            name != "ASAN_OPTIONS") {
            env_strings.push_back(entry);
        }
    }
    for (const auto& [name, value] : db.environment()) {
        env_strings.push_back(name + "=" + value);
    }
#ifdef DB2LITE_ASAN_RUNTIME
    // The driver is built with the address sanitizer; isql is not, so its runtime must
    // come first in the process. Leaks of isql itself are not this test's concern.
    env_strings.push_back(std::string("LD_PRELOAD=") + DB2LITE_ASAN_RUNTIME);
    env_strings.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    std::vector<char*> envp;
    for (auto& s : env_strings) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    std::vector<std::string> args = {"isql", "-b", "-v", "-d|", db.dsn(), db.user(), db.password()};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "isql", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in_pipe[0]);
    close(out_pipe[1]);
    if (spawned != 0) {
        close(in_pipe[1]);
        close(out_pipe[0]);
        return -1;
    }
    // isql may end before reading all its input; a write to the closed pipe must not raise
    // SIGPIPE in the test process.
    sigset_t pipe_signal;
    sigset_t previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    (void)!write(in_pipe[1], input.data(), input.size());
    close(in_pipe[1]);
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    char buffer[4096];
    ssize_t n;
    output.clear();
    while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(db2lite_isql, session_creates_inserts_selects_and_lists_tables) {
    db2lite_fixture db;
    std::string output;
    const int status = run_isql(db,
                                "CREATE TABLE PARTS (ID INTEGER NOT NULL, NAME VARCHAR(20))\n"
                                "INSERT INTO PARTS VALUES (1, 'bolt'), (2, 'nut')\n"
                                "SELECT ID, NAME FROM PARTS ORDER BY ID\n"
                                "help\n"
                                "SELECT * FROM MISSING\n",
                                output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("1|bolt\n2|nut\n"), std::string::npos) << output;
    EXPECT_NE(output.find("|MERVANE|PARTS|TABLE|"), std::string::npos) << output;
    EXPECT_NE(output.find("SQL0204N  \"MERVANE.MISSING\" is an undefined name."), std::string::npos)
        << output;
}

}  // namespace
