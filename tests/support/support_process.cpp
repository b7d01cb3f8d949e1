#include "support_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "support_temp_folder.h"

namespace {

// A file rather than a pipe: a child that prints a lot cannot block on a full pipe while
// the parent waits for it.
int make_capture_file(std::string& path) {
    path = (std::filesystem::temp_directory_path() / "mrv_capture_XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        throw std::runtime_error("cannot create a capture file");
    }
    fchmod(fd, 0666);
    return fd;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

started_process::started_process(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const process_options& options) {
    const int out_fd = make_capture_file(out_path_);
    const int err_fd = make_capture_file(err_path_);

    std::vector<std::string> argument_texts{program};
    argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointers(argument_texts);
    std::vector<std::string> environment = options.environment;
    std::vector<char*> envp = pointers(environment);
    const bool drop = options.unprivileged && geteuid() == 0;

    pid_ = fork();
    if (pid_ == 0) {
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        if (drop && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(cannot_drop_privileges);
        }
        if (!options.working_folder.empty() && chdir(options.working_folder.c_str()) != 0) {
            _exit(cannot_start);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(drop ? cannot_drop_privileges : cannot_start);
    }
    close(out_fd);
    close(err_fd);
}

started_process::~started_process() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        wait();
    }
    unlink(out_path_.c_str());
    unlink(err_path_.c_str());
}

bool started_process::ended() {
    if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
    }
    return reaped_;
}

void started_process::signal(int number) const {
    if (!reaped_) {
        kill(pid_, number);
    }
}

process_result started_process::wait() {
    while (!reaped_) {
        if (waitpid(pid_, &status_, 0) == pid_) {
            reaped_ = true;
        } else if (errno != EINTR) {
            break;
        }
    }
    process_result result;
    result.exit_code = WIFEXITED(status_) ? WEXITSTATUS(status_) : 1000 + WTERMSIG(status_);
    result.out = read_file(out_path_);
    result.err = read_file(err_path_);
    return result;
}

process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const process_options& options) {
    started_process process(program, arguments, options);
    return process.wait();
}
