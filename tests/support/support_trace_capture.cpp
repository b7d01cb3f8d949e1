#include "support_trace_capture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "support_temp_folder.h"

namespace {

std::string unique_log_path() {
    static std::atomic<int> counter{0};
    return (std::filesystem::temp_directory_path() /
            ("mrv_trace_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".log"))
        .string();
}

}  // namespace

trace_capture::trace_capture(std::int32_t threshold)
    : path_(unique_log_path()), log_(path_, true, threshold, false) {}

trace_capture::~trace_capture() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

std::string trace_capture::text() const {
    return read_file(path_);
}

bool trace_capture::has_line(const std::string& line) const {
    return ("\n" + text()).find("\n" + line + "\n") != std::string::npos;
}

bool trace_capture::contains(const std::string& part) const {
    return text().find(part) != std::string::npos;
}
