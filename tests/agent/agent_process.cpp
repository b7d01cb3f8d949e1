#include "agent_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

int make_capture_file(std::string& path) {
    path = (std::filesystem::temp_directory_path() / "mrv_agent_out_XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        throw std::runtime_error("cannot create a capture file");
    }
    fchmod(fd, 0666);
    return fd;
}

}  // namespace

agent_result run_agent(const std::vector<std::string>& arguments,
                       const agent_run_options& options) {
    std::string out_path;
    std::string err_path;
    const int out_fd = make_capture_file(out_path);
    const int err_fd = make_capture_file(err_path);

    // An ordinary user may not reach the build tree (a clone under /root): it runs a copy of
    // the binary from a temporary folder it can read.
    std::unique_ptr<temp_folder> binary_folder;
    std::string binary = MRVAGENT_PATH;
    if (options.unprivileged && geteuid() == 0) {
        binary_folder = std::make_unique<temp_folder>();
        const std::string copy = binary_folder->path("MRVAGENT");
        std::filesystem::copy_file(binary, copy);
        chmod(copy.c_str(), 0755);
        binary = copy;
    }
    std::vector<std::string> argument_texts;
    argument_texts.push_back(binary);
    argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argument_texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    std::string locale = "LC_ALL=" + options.locale;
    char* envp[] = {locale.data(), nullptr};

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        if (options.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(cannot_drop_privileges);
        }
        execve(argv[0], argv.data(), envp);
        _exit(options.unprivileged ? cannot_drop_privileges : 127);
    }
    close(out_fd);
    close(err_fd);
    int status = 0;
    waitpid(pid, &status, 0);

    agent_result result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
}

temp_folder::temp_folder() {
    path_ = (std::filesystem::temp_directory_path() / "mrv_agent_XXXXXX").string();
    if (mkdtemp(path_.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    chmod(path_.c_str(), 0755);
}

temp_folder::~temp_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string temp_folder::write(const std::string& name, const std::string& bytes) const {
    const std::string file = path(name);
    std::ofstream(file, std::ios::binary) << bytes;
    chmod(file.c_str(), 0644);
    return file;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}
