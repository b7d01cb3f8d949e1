// Reading a password for the `db2lite` command without echoing it or leaving copies behind.
#include "command/db2lite_command_password.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>

#include "engine/db2lite_password.h"

namespace {

std::string read_line_quietly(const char* prompt) {
    std::cerr << prompt << std::flush;
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << '\n';
    }
    if (!ok) {
        throw std::runtime_error("no password on standard input");
    }
    return line;
}

}  // namespace

std::string db2lite_read_password(bool confirm) {
    if (!isatty(STDIN_FILENO)) {
        std::string line;
        if (!std::getline(std::cin, line)) {
            throw std::runtime_error("no password on standard input");
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return line;
    }
    std::string password = read_line_quietly("Password: ");
    if (confirm) {
        std::string again = read_line_quietly("Password again: ");
        const bool same = again == password;
        db2lite_password::wipe(again);
        if (!same) {
            db2lite_password::wipe(password);
            throw std::runtime_error("the two passwords differ");
        }
    }
    return password;
}
