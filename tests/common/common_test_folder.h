#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A temporary folder for one test, removed with its files.
class common_test_folder {
  public:
    common_test_folder() {
        path_ = (std::filesystem::temp_directory_path() / "mrv_common_XXXXXX").string();
        if (mkdtemp(path_.data()) == nullptr) {
            path_.clear();
        }
    }
    ~common_test_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    common_test_folder(const common_test_folder&) = delete;
    common_test_folder& operator=(const common_test_folder&) = delete;

    std::string path(const std::string& name) const { return path_ + "/" + name; }
    std::u16string wpath(const std::string& name) const {
        const std::string narrow = path(name);
        return std::u16string(narrow.begin(), narrow.end());
    }
    std::u16string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return wpath(name);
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
