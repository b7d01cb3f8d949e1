// Making a test database with the real `db2lite` command and registering it with unixODBC.
#include "db2lite_fixture.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/storage/db2lite_statement_log.h"

extern char** environ;

namespace {

std::string make_temporary_folder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/db2lite-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder: " +
                                 std::string(std::strerror(errno)));
    }
    return pattern;
}

}  // namespace

db2lite_fixture::db2lite_fixture() : db2lite_fixture(options()) {}

db2lite_fixture::db2lite_fixture(const options& options) : options_(options) {
    if (options_.dsn.empty()) {
        static std::atomic<int> counter{0};
        options_.dsn = "DB2LITE_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    }
    folder_ = make_temporary_folder();
    database_ = folder_ + "/database.db2lite";
    log_ = folder_ + "/statements.log";
    try {
        std::string output;
        if (run_command({"create", database_, "--user", options_.user, "--iterations",
                         std::to_string(options_.password_iterations)},
                        options_.password + "\n", output) != 0) {
            throw std::runtime_error("db2lite create failed: " + output);
        }
        if (run_command({"register", options_.dsn, database_, "--dir", folder_, "--driver",
                         driver_path(), "--statement-log", log_},
                        "", output) != 0) {
            throw std::runtime_error("db2lite register failed: " + output);
        }
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        throw;
    }
}

db2lite_fixture::~db2lite_fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::pair<std::string, std::string>> db2lite_fixture::environment() const {
    return {{"ODBCSYSINI", folder_}, {"ODBCINI", folder_ + "/odbc.ini"}};
}

void db2lite_fixture::use_environment() const {
    for (const auto& [name, value] : environment()) {
        setenv(name.c_str(), value.c_str(), 1);
    }
}

std::string db2lite_fixture::connection_string() const {
    return "DRIVER=" + driver_path() + ";DATABASE=" + database_ + ";UID=" + options_.user +
           ";PWD=" + options_.password;
}

std::vector<std::string> db2lite_fixture::statement_log() const {
    std::vector<std::string> statements;
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line)) {
        statements.push_back(db2lite_statement_log::unescape(line));
    }
    return statements;
}

void db2lite_fixture::clear_statement_log() const {
    std::ofstream(log_, std::ios::trunc);
}

std::string db2lite_fixture::driver_path() {
    return DB2LITE_DRIVER_PATH;
}

std::string db2lite_fixture::command_path() {
    return DB2LITE_COMMAND_PATH;
}

int db2lite_fixture::run_command(const std::vector<std::string>& arguments,
                                 const std::string& input, std::string& output) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        environment.emplace_back(*e);
    }
    return run_program(command_path(), arguments, environment, input, output);
}

int db2lite_fixture::run_program(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 std::vector<std::string> environment, const std::string& input,
                                 std::string& output) {
    int in_pipe[2];
    int out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDERR_FILENO);
    std::vector<std::string> argv_strings = {program};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> envp;
    for (auto& s : environment) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& s : argv_strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in_pipe[0]);
    close(out_pipe[1]);
    if (spawned != 0) {
        close(in_pipe[1]);
        close(out_pipe[0]);
        throw std::runtime_error("cannot run " + argv_strings[0]);
    }
    // The program may end before it reads all its input (a wrong argument): writing to the
    // pipe then raises SIGPIPE, which must not end the test process.
    sigset_t pipe_signal;
    sigset_t previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    const char* p = input.data();
    std::size_t left = input.size();
    while (left > 0) {
        const ssize_t n = write(in_pipe[1], p, left);
        if (n <= 0) {
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    close(in_pipe[1]);
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    output.clear();
    char buffer[4096];
    ssize_t n;
    while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
