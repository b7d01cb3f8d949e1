#include "engine/storage/db2lite_applications.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "engine/storage/db2lite_write_all.h"

namespace {

// Beside the database file, named from its real path, so that every connection finds the
// same folder whatever the path it was given.
std::string folder_of(const std::string& database) {
    char* real = ::realpath(database.c_str(), nullptr);
    if (real == nullptr) {
        return database + "-applications";
    }
    std::string folder = std::string(real) + "-applications";
    std::free(real);
    return folder;
}

std::string describe(const db2lite_application_info& info) {
    std::ostringstream out;
    out << info.handle << '\n'
        << info.id << '\n'
        << info.name << '\n'
        << info.user << '\n'
        << info.client_pid << '\n'
        << info.connected_at << '\n';
    return out.str();
}

// An entry's holder, read from its file; false for anything that is not an entry.
bool read_entry(int fd, db2lite_application_info& info) {
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > 4096) {
            return false;
        }
    }
    std::istringstream in(text);
    std::string handle, pid, connected_at;
    if (!std::getline(in, handle) || !std::getline(in, info.id) || !std::getline(in, info.name) ||
        !std::getline(in, info.user) || !std::getline(in, pid) || !std::getline(in, connected_at)) {
        return false;
    }
    try {
        info.handle = std::stoll(handle);
        info.client_pid = std::stoll(pid);
        info.connected_at = std::stoll(connected_at);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Whether the connection of an entry still holds it: taking its lock means nobody does.
bool held(int fd) {
    return ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace

bool db2lite_application::held(const std::string& entry) {
    const int fd = ::open(entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool result = ::held(fd);
    ::close(fd);
    return result;
}

db2lite_application::db2lite_application(const std::string& database, const std::string& user) {
    static std::atomic<std::int64_t> connections{0};
    const std::int64_t pid = ::getpid();
    // DB2's handles are small numbers: the process and its connection count fit an INTEGER.
    const std::int64_t first = pid * 100 + (connections++ % 100);
    info_.user = user;
    info_.client_pid = pid;
    info_.connected_at = static_cast<std::int64_t>(std::time(nullptr));
    // The short name the process was started by, as DB2 shows the application's name.
    info_.name = program_invocation_short_name;
    char stamp[16] = {};
    const std::time_t now = static_cast<std::time_t>(info_.connected_at);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%y%m%d%H%M%S", &utc);
    const auto number = [&](std::int64_t handle) {
        info_.handle = handle;
        info_.id = "*LOCAL.DB2LITE." + std::string(stamp) + "." + std::to_string(handle);
    };
    number(first);

    const std::string folder = folder_of(database);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return;
    }
    // A process with more than a hundred connections at once goes round its numbers.
    for (std::int64_t n = 0; n < 100; ++n) {
        number(pid * 100 + (first + n) % 100);
        if (place(folder) != placement::taken) {
            break;
        }
    }
}

db2lite_application::placement db2lite_application::place(const std::string& folder) {
    // The entry appears under its name already locked and written: it is made under a
    // name no reader looks at, then linked into place.
    const std::string fresh = folder + "/.new-" + std::to_string(info_.handle);
    const int fd =
        ::open(fresh.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return placement::failed;
    }
    const std::string entry = folder + "/" + std::to_string(info_.handle);
    placement result = placement::failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && db2lite_write_all(fd, describe(info_)) == 0) {
        if (::link(fresh.c_str(), entry.c_str()) == 0) {
            result = placement::placed;
        } else if (errno == EEXIST) {
            // The number is this process's: its entry is either one of this process's own
            // connections, still held, or left by a process that had this pid and is gone.
            if (held(entry)) {
                result = placement::taken;
            } else if (::unlink(entry.c_str()) == 0 && ::link(fresh.c_str(), entry.c_str()) == 0) {
                result = placement::placed;
            }
        }
    }
    ::unlink(fresh.c_str());
    if (result != placement::placed) {
        ::close(fd);
        return result;
    }
    fd_ = fd;
    entry_ = entry;
    return result;
}

db2lite_application::~db2lite_application() {
    if (fd_ >= 0) {
        ::unlink(entry_.c_str());
        ::close(fd_);
    }
}

std::vector<db2lite_application_info> db2lite_connected_applications(const std::string& database) {
    std::vector<db2lite_application_info> found;
    const std::string folder = folder_of(database);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return found;
    }
    while (const dirent* item = ::readdir(dir)) {
        if (item->d_name[0] == '.') {
            continue;
        }
        const std::string path = folder + "/" + item->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        db2lite_application_info info;
        if (held(fd) && read_entry(fd, info)) {
            found.push_back(std::move(info));
        }
        ::close(fd);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.handle < b.handle; });
    return found;
}
