#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// MRVAGENT started on a pseudo-terminal of its own, as a user at a terminal would run it:
// the test reads what it writes there and types answers.
class terminal_agent {
  public:
    // `environment`: "NAME=value" entries, the child's whole environment.
    terminal_agent(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& folder);
    ~terminal_agent();
    terminal_agent(const terminal_agent&) = delete;
    terminal_agent& operator=(const terminal_agent&) = delete;

    pid_t pid() const noexcept { return pid_; }
    // Reads the terminal until its output (since the start) holds `text`; false when the
    // agent ends or 30 seconds pass first.
    bool wait_for(const std::string& text);
    void type(const std::string& text);
    // Everything the terminal showed so far.
    const std::string& screen() const noexcept { return screen_; }
    // Waits for the end; the exit code (1000 + the signal when killed). The rest of the
    // terminal's output is read into screen().
    int finish();

  private:
    bool read_some(int timeout_ms);

    pid_t pid_ = -1;
    int master_ = -1;
    std::string screen_;
    int exit_code_ = -1;
};

// The arguments of a running process as /proc shows them to every local user, NULs made
// blanks.
std::string visible_command_line(pid_t pid);
