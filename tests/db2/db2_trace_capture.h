#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tk/tk_trace_log.h"

// The trace log of one test, in a file of its own, so the test can read what was traced.
class db2_trace_capture {
  public:
    explicit db2_trace_capture(std::int32_t threshold = 1)
        : path_(make_path()), log_(path_, true, threshold, false) {}
    ~db2_trace_capture() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    std::string text() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    bool has_line(const std::string& line) const {
        return ("\n" + text()).find("\n" + line + "\n") != std::string::npos;
    }
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }

  private:
    static std::string make_path() {
        static std::atomic<int> counter{0};
        return (std::filesystem::temp_directory_path() /
                ("mrv_db2_trace_" + std::to_string(getpid()) + "_" + std::to_string(counter++) +
                 ".log"))
            .string();
    }

    std::string path_;
    tk_trace_log log_;
};
