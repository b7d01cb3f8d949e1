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
    process.unprivileged = options.unprivileged;
    return run_process(binary, arguments, process);
}
