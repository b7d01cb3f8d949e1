#include "agent/agent_secrets.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tk/files/tk_file_system.h"
#include "tk/text/tk_wipe.h"

namespace {

// A password longer than this is not typed; the rest of the line is read and dropped.
constexpr std::size_t max_answer_bytes = 4096;

class terminal {
  public:
    terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~terminal() {
        if (echo_off_) {
            ::tcsetattr(fd_, TCSAFLUSH, &saved_);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    terminal(const terminal&) = delete;
    terminal& operator=(const terminal&) = delete;

    bool open() const noexcept { return fd_ >= 0; }
    int fd() const noexcept { return fd_; }

    void echo_off() {
        if (::tcgetattr(fd_, &saved_) != 0) {
            return;
        }
        termios quiet = saved_;
        quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
        echo_off_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }

  private:
    int fd_;
    termios saved_{};
    bool echo_off_ = false;
};

}  // namespace

std::optional<std::string> agent_take_environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string taken(value);
    // The environment block itself cannot be wiped portably: the variable leaves it, so a
    // child process never sees it.
    ::unsetenv(name);
    return taken;
}

std::optional<std::string> agent_ask_at_terminal(const char* prompt) {
    terminal tty;
    if (!tty.open()) {
        return std::nullopt;
    }
    tty.echo_off();
    if (tk_write_all(tty.fd(), prompt) != 0) {
        return std::nullopt;
    }
    std::string answer;
    answer.reserve(max_answer_bytes);
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(tty.fd(), &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || c == '\n') {
            break;
        }
        if (answer.size() < max_answer_bytes) {
            answer += c;
        }
    }
    if (!answer.empty() && answer.back() == '\r') {
        answer.pop_back();
    }
    // The user's Enter was not echoed: the next output starts on a line of its own.
    tk_write_all(tty.fd(), "\n");
    return answer;
}

void agent_hide_argument_value(char* argument, std::size_t prefix_length) noexcept {
    const std::size_t length = std::strlen(argument);
    for (std::size_t i = prefix_length; i < length; ++i) {
        argument[i] = '*';
    }
}
