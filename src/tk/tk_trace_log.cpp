#include "tk/tk_trace_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "tk/files/tk_exe_path.h"
#include "tk/files/tk_file_system.h"
#include "tk/text/tk_utf.h"
#include "tk/text/tk_wformat.h"
#include "tk/tk_exception.h"

namespace {

constexpr size_t wide_message_limit = 10240;

std::string default_log_name() {
    std::string path = tk_executable_path();
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        path.erase(dot);
    }
    return path + ".log";
}

std::string reason_of(int error) {
    switch (error) {
        case ELOOP:
            return "it is a symbolic link";
        case EISDIR:
            return "it is a folder";
        case ENXIO:
        case ENODEV:
            return "it is not a regular file";
        default:
            return std::strerror(error);
    }
}

}  // namespace

tk_trace_log::tk_trace_log(const std::string& file_name, bool enabled, std::int32_t threshold,
                           bool time_stamps)
    : file_name_(file_name.empty() ? default_log_name() : file_name),
      threshold_(threshold),
      enabled_(enabled),
      time_stamps_(time_stamps) {
    if (enabled_) {
        open_file();
        truncated_ = true;
    }
    update_gate();
}

tk_trace_log::~tk_trace_log() {
    gate_.store(INT_MAX, std::memory_order_relaxed);
    close_file();
}

void tk_trace_log::set_file_name(const std::string& file_name) {
    std::string name = file_name.empty() ? default_log_name() : file_name;
    if (name != file_name_) {
        close_file();
        failure_.clear();
        file_name_ = std::move(name);
    }
}

void tk_trace_log::close_file() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void tk_trace_log::fail(const std::string& what, int error) {
    close_file();
    failure_ = "Cannot " + what + " the trace log '" + file_name_ + "': " + reason_of(error) + ".";
}

bool tk_trace_log::open_file() {
    if (fd_ >= 0) {
        return true;
    }
    if (!failure_.empty()) {
        return false;
    }
    // A name that is already something other than a regular file is not even opened:
    // opening a device can act on it.
    struct stat named {};
    if (::lstat(file_name_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        fail("open", S_ISLNK(named.st_mode) ? ELOOP : S_ISDIR(named.st_mode) ? EISDIR : ENXIO);
        return false;
    }
    const int fd = ::open(
        file_name_.c_str(),
        O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail("open", errno);
        return false;
    }
    fd_ = fd;
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        fail("open", errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        fail("open", ENXIO);
        return false;
    }
    // The trace may hold every value converted: only its owner reads it, whatever the umask
    // was when an earlier run made the file.
    if (info.st_uid == ::geteuid() && (info.st_mode & 0777) != 0600) {
        ::fchmod(fd_, 0600);
    }
    if (!truncated_ && ::ftruncate(fd_, 0) != 0) {
        fail("empty", errno);
        return false;
    }
    return true;
}

void tk_trace_log::open_now() {
    if (!open_file()) {
        throw tk_exception(failure_, tk_exception::level_fatal);
    }
    truncated_ = true;
    update_gate();
}

void tk_trace_log::set_enabled(bool enabled) {
    enabled_ = enabled;
    update_gate();
}

void tk_trace_log::set_threshold(std::int32_t threshold) {
    threshold_ = threshold;
    update_gate();
}

void tk_trace_log::set_time_stamps(bool time_stamps) {
    time_stamps_ = time_stamps;
}

void tk_trace_log::update_gate() noexcept {
    std::int32_t gate = INT_MAX;
    if (enabled_) {
        // Until the first message has truncated the file, every call must come in.
        gate = truncated_ ? threshold_ : INT_MIN;
    }
    gate_.store(gate, std::memory_order_relaxed);
}

namespace {

// Rows are read and sent on two threads, and both trace: a message is written whole, and
// the first one truncates the file once.
std::mutex& message_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

tk_trace_log* tk_trace_log::begin_message(std::int32_t level) {
    if (!exists()) {
        return nullptr;
    }
    tk_trace_log& log = *instance();
    if (!log.enabled_) {
        return nullptr;
    }
    if (!log.truncated_) {
        log.open_file();
        log.truncated_ = true;
        log.update_gate();
    }
    return level >= log.threshold_ ? &log : nullptr;
}

void tk_trace_log::write_message(const char* bytes, size_t length) {
    if (!open_file()) {
        return;
    }
    // One write per line: lines of a crashed run are whole, and nothing waits in a buffer.
    std::string line;
    line.reserve(length + 10);
    if (time_stamps_) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", local.tm_hour, local.tm_min,
                      local.tm_sec);
        line += stamp;
    }
    line.append(bytes == nullptr ? "" : bytes, bytes == nullptr ? 0 : length);
    if (line_feed_) {
        line += '\n';
    }
    if (const int error = tk_write_all(fd_, line); error != 0) {
        fail("write", error);
    }
}

void tk_trace_log::trace(std::int32_t level, const char* format, ...) {
    const std::lock_guard lock(message_mutex());
    tk_trace_log* const log = begin_message(level);
    if (log == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    char small[1024];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        log->write_message(nullptr, 0);
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(copy);
        log->write_message(small, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    log->write_message(big.data(), static_cast<size_t>(n));
}

void tk_trace_log::wtrace(std::int32_t level, const char16_t* format, ...) {
    const std::lock_guard lock(message_mutex());
    tk_trace_log* const log = begin_message(level);
    if (log == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::u16string message = tk_vwformat(format, args);
    va_end(args);
    if (message.size() > wide_message_limit) {
        message.resize(wide_message_limit);
    }
    std::string bytes = tk_utf16_to_utf8(message);
    if (bytes.size() > wide_message_limit) {
        // Too long in UTF-8: only the line feed is written for this message.
        bytes.clear();
    }
    log->write_message(bytes.data(), bytes.size());
}
