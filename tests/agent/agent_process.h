#pragma once

#include <string>
#include <vector>

#include "support_process.h"
#include "support_temp_folder.h"

// Runs the MRVAGENT binary as a separate process and collects what it printed.
using agent_result = process_result;

struct agent_run_options {
    // The child's locale (LC_ALL).
    std::string locale = "C.UTF-8";
    // Run as an ordinary user when the tests run as root, for checks that root would pass.
    bool unprivileged = false;
    // More of the child's environment, "NAME=value" each.
    std::vector<std::string> environment;
    // Killed (exit code 137) when it runs longer than this; 0 for no limit.
    int time_limit_seconds = 0;
};

agent_result run_agent(const std::vector<std::string>& arguments,
                       const agent_run_options& options = {});
