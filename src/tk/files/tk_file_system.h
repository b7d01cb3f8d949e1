#pragma once

#include <string>
#include <string_view>

// True when `name` is an existing file that this process can open for reading (mode 0) or
// for reading and writing (mode 1). Only regular files are files: folders, pipes, devices
// and sockets are not (and are not opened).
bool tk_is_file_exist(const std::string& name, int mode);
bool tk_is_file_exist(std::u16string_view name, int mode);

// Writes every byte to the descriptor, going on after interrupted and partial writes.
// Returns 0 or the errno of the failure.
int tk_write_all(int fd, std::string_view bytes);

// True when the process could make `folder` its current directory. The current directory
// is not changed, so the test is safe beside other threads.
bool tk_is_path_exist(const std::string& folder);

// Makes a folder current for the life of the keeper (an empty name means the executable's
// folder) and goes back to the previous current directory when it ends.
class tk_current_dir_keeper {
  public:
    explicit tk_current_dir_keeper(const std::string& folder);
    ~tk_current_dir_keeper();

    tk_current_dir_keeper(const tk_current_dir_keeper&) = delete;
    tk_current_dir_keeper& operator=(const tk_current_dir_keeper&) = delete;

    bool changed() const noexcept { return changed_; }

  private:
    bool changed_ = false;
    std::string previous_;
};
