#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Runs a program as a separate process and collects what it printed.
struct process_result {
    // The exit status as the shell sees it (255 for -1); 1000 + the signal when killed.
    int exit_code = -1;
    std::string out;
    std::string err;
};

struct process_options {
    // The whole environment of the child, "NAME=value" each.
    std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
    // The child's working folder; empty keeps the caller's.
    std::string working_folder;
    // Run as the ordinary user "nobody" when the caller is root, for checks that root
    // would pass.
    bool unprivileged = false;
};

process_result run_process(const std::string& program, const std::vector<std::string>& arguments,
                           const process_options& options = {});

// A program started as a separate process that the caller waits for or signals while it
// runs (a run killed in the middle). Destroying it kills and reaps a child still running.
class started_process {
  public:
    started_process(const std::string& program, const std::vector<std::string>& arguments,
                    const process_options& options = {});
    ~started_process();
    started_process(const started_process&) = delete;
    started_process& operator=(const started_process&) = delete;

    // Whether the child has ended (it is then reaped, and wait returns at once).
    bool ended();
    void signal(int number) const;
    process_result wait();

  private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
    std::string out_path_;
    std::string err_path_;
};

// Exit code of a child that could not start or drop its privileges.
inline constexpr int cannot_drop_privileges = 126;
inline constexpr int cannot_start = 127;
