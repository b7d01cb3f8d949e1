#pragma once

#include <string>
#include <vector>

// Runs the MRVAGENT binary as a separate process and collects what it printed.
struct agent_result {
    int exit_code = -1;
    std::string out;
    std::string err;
};

struct agent_run_options {
    // The child's locale (LC_ALL).
    std::string locale = "C.UTF-8";
    // Run as an ordinary user when the tests run as root, for checks that root would pass.
    bool unprivileged = false;
};

agent_result run_agent(const std::vector<std::string>& arguments,
                       const agent_run_options& options = {});

// Exit code of a child that could not drop its privileges.
inline constexpr int cannot_drop_privileges = 126;

// A private temporary folder that an unprivileged child can read, removed with its files.
class temp_folder {
  public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    std::string path(const std::string& name) const { return path_ + "/" + name; }
    // Writes the bytes as they are and returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};

std::string read_file(const std::string& path);
