#include "tk/files/tk_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "tk/files/tk_exe_path.h"
#include "tk/text/tk_code_page.h"
#include "tk/tk_trace_log.h"

namespace {

std::string current_directory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

}  // namespace

int tk_write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

bool tk_is_file_exist(const std::string& name, int mode) {
    TK_TRACE(1, "tk_is_file_exist(%s)", name.c_str());
    // Only a regular file counts, and it is never opened blocking: a pipe under the name
    // would wait for a writer for ever, and a device is not opened at all.
    struct stat named {};
    bool exists = false;
    if (stat(name.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
        const int fd =
            open(name.c_str(), (mode == 1 ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            struct stat info {};
            exists = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
            close(fd);
        }
    }
    if (!exists) {
        TK_TRACE(1, "File not exists!");
    }
    return exists;
}

bool tk_is_file_exist(std::u16string_view name, int mode) {
    return tk_is_file_exist(tk_wide_to_ansi(name), mode);
}

bool tk_is_path_exist(const std::string& folder) {
    TK_TRACE(1, "tk_is_path_exist(%s)", folder.c_str());
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) == 0;
}

tk_current_dir_keeper::tk_current_dir_keeper(const std::string& folder)
    : previous_(current_directory()) {
    std::string target = folder;
    if (target.empty()) {
        target = tk_executable_path();
        target.erase(target.rfind('/') + 1);
    }
    changed_ = !previous_.empty() && chdir(target.c_str()) == 0;
}

tk_current_dir_keeper::~tk_current_dir_keeper() {
    if (changed_ && chdir(previous_.c_str()) != 0) {
        TK_TRACE(3, "Cannot return to the directory %s", previous_.c_str());
    }
}
