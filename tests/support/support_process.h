#pragma once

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

// Exit code of a child that could not start or drop its privileges.
inline constexpr int cannot_drop_privileges = 126;
inline constexpr int cannot_start = 127;
