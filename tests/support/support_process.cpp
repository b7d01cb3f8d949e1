#include "support_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const process_options& options) {
    std::string out_path;
    std::string err_path;
    const int out_fd = make_capture_file(out_path);
    const int err_fd = make_capture_file(err_path);

    std::vector<std::string> argument_texts{program};
    argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointers(argument_texts);
    std::vector<std::string> environment = options.environment;
    std::vector<char*> envp = pointers(environment);
    const bool drop = options.unprivileged && geteuid() == 0;

    const pid_t pid = fork();
    if (pid == 0) {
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
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    process_result result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
}
