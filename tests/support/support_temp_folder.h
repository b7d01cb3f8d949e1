#pragma once

#include <string>

// A temporary folder for one test or suite, removed with its files. It is readable by other
// users, so that a program run as an ordinary user can reach what a test writes there.
class temp_folder {
  public:
    explicit temp_folder(const std::string& prefix = "mrv_test");
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::string& path() const noexcept { return path_; }
    std::string path(const std::string& name) const { return path_ + "/" + name; }
    // Writes the bytes as they are and returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};

std::string read_file(const std::string& path);
