#pragma once

#include <atomic>

// The run bracket: held by the conversion driver for the whole run. It writes the start line
// when the run begins and, on every way out, the end line and the finished flag.
class init_conversion {
  public:
    explicit init_conversion(std::atomic<bool>& finished);
    ~init_conversion();

    init_conversion(const init_conversion&) = delete;
    init_conversion& operator=(const init_conversion&) = delete;

  private:
    std::atomic<bool>& finished_;
};
