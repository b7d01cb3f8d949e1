#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A temporary folder for one test, removed with its files.
class tk_test_folder {
  public:
    tk_test_folder() {
        path_ = (std::filesystem::temp_directory_path() / "mrv_tk_XXXXXX").string();
        if (mkdtemp(path_.data()) == nullptr) {
            path_.clear();
        }
    }
    ~tk_test_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    tk_test_folder(const tk_test_folder&) = delete;
    tk_test_folder& operator=(const tk_test_folder&) = delete;

    const std::string& path() const { return path_; }
    std::string path(const std::string& name) const { return path_ + "/" + name; }

    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

  private:
    std::string path_;
};
