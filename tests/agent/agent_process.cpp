#include "agent_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

agent_result run_agent(const std::vector<std::string>& arguments,
                       const agent_run_options& options) {
    // An ordinary user may not reach the build tree (a clone under /root): it runs a copy of
    // the binary from a temporary folder it can read.
    std::unique_ptr<temp_folder> binary_folder;
    std::string binary = MRVAGENT_PATH;
    if (options.unprivileged && geteuid() == 0) {
        binary_folder = std::make_unique<temp_folder>("mrv_agent");
        const std::string copy = binary_folder->path("MRVAGENT");
        std::filesystem::copy_file(binary, copy);
        chmod(copy.c_str(), 0755);
        binary = copy;
    }
    process_options process;
    process.environment = {"LC_ALL=" + options.locale};
    process.environment.insert(process.environment.end(), options.environment.begin(),
                               options.environment.end());
    process.unprivileged = options.unprivileged;
    if (options.time_limit_seconds > 0) {
        std::vector<std::string> limited = {"-s", "KILL",
                                            std::to_string(options.time_limit_seconds), binary};
        limited.insert(limited.end(), arguments.begin(), arguments.end());
        return run_process("/usr/bin/timeout", limited, process);
    }
    return run_process(binary, arguments, process);
}
