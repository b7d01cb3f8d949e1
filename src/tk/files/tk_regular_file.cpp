#include "tk/files/tk_regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tk/tk_trace_log.h"

namespace {

tk_read_status status_of_mode(mode_t mode) {
    if (S_ISREG(mode)) {
        return tk_read_status::ok;
    }
    return S_ISDIR(mode) ? tk_read_status::directory : tk_read_status::not_regular;
}

tk_read_status status_of_errno(int error) {
    return error == EACCES || error == EPERM ? tk_read_status::denied : tk_read_status::missing;
}

class descriptor {
  public:
    explicit descriptor(int fd) noexcept : fd_(fd) {}
    ~descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const noexcept { return fd_; }

  private:
    int fd_;
};

}  // namespace

tk_read_status tk_check_regular_file(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return status_of_errno(errno);
    }
    return status_of_mode(info.st_mode);
}

tk_read_status tk_read_regular_file(const std::string& path, std::size_t max_bytes,
                                    std::string& content) {
    TK_TRACE(1, "tk_read_regular_file(%s)", path.c_str());
    content.clear();
    if (const tk_read_status checked = tk_check_regular_file(path); checked != tk_read_status::ok) {
        return checked;
    }
    // Non-blocking: the name may have been replaced by a pipe since the check above; the
    // descriptor's own type is what counts from here on.
    descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        return status_of_errno(errno);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return tk_read_status::read_error;
    }
    if (const tk_read_status kind = status_of_mode(info.st_mode); kind != tk_read_status::ok) {
        return kind;
    }
    if (static_cast<std::size_t>(info.st_size) > max_bytes) {
        return tk_read_status::too_large;
    }
    // The size may change while it is read: the bound holds whatever the file does.
    content.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == content.size()) {
            if (done > max_bytes) {
                content.clear();
                return tk_read_status::too_large;
            }
            content.resize(std::min(max_bytes + 1, content.size() * 2 + 4096));
        }
        const ssize_t n = ::read(file.get(), content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            content.clear();
            return tk_read_status::read_error;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (done > max_bytes) {
        content.clear();
        return tk_read_status::too_large;
    }
    content.resize(done);
    return tk_read_status::ok;
}

std::string tk_read_status_text(tk_read_status status, std::size_t max_bytes) {
    switch (status) {
        case tk_read_status::ok:
            return "can be read";
        case tk_read_status::missing:
            return "does not exist";
        case tk_read_status::denied:
            return "cannot be opened: permission denied";
        case tk_read_status::directory:
            return "is a folder, not a file";
        case tk_read_status::not_regular:
            return "is not a regular file (a pipe, a device or a socket)";
        case tk_read_status::too_large:
            return "is larger than " + std::to_string(max_bytes) + " bytes";
        case tk_read_status::read_error:
            break;
    }
    return "cannot be read";
}
