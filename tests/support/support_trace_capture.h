#pragma once

#include <cstdint>
#include <string>

#include "tk/tk_trace_log.h"

// The trace log of one test in a file of its own, so that the test can read what was
// traced (and every trace format runs with its real arguments). The log is the process's
// only one while the capture lives.
class trace_capture {
  public:
    explicit trace_capture(std::int32_t threshold = 1);
    ~trace_capture();
    trace_capture(const trace_capture&) = delete;
    trace_capture& operator=(const trace_capture&) = delete;

    const std::string& path() const noexcept { return path_; }
    std::string text() const;
    // True when one whole line of the log is LINE.
    bool has_line(const std::string& line) const;
    bool contains(const std::string& part) const;

  private:
    std::string path_;
    tk_trace_log log_;
};
