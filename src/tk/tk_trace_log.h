#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "tk/tk_singleton.h"

// The trace log: one process-wide text file, one message per line. The file is opened once
// and every message is one write() on it, so that a crash loses nothing already written.
// Levels: 1 detail, 2 operation entry and decisions, 3 milestones and errors.
//
// The file is opened without following a symbolic link, created with mode 0600 whatever
// the umask (a trace holds table names and values), and emptied only when it is a regular
// file: a link or a device planted under the name is never written through. A log that
// cannot be opened or written stops writing and keeps the reason (failure()), for the
// program to end with it.
//
// Call it through TK_TRACE / TK_WTRACE: when no message can be written they cost one
// relaxed load and a compare, and the arguments are not evaluated.
class tk_trace_log : public tk_singleton<tk_trace_log> {
  public:
    // An empty file name stands for the executable's path with the extension ".log".
    tk_trace_log(const std::string& file_name, bool enabled, std::int32_t threshold,
                 bool time_stamps);
    ~tk_trace_log();

    void set_file_name(const std::string& file_name);
    // Opens (and on the first time empties) the file now; a level-1 tk_exception saying why
    // when it cannot be opened.
    void open_now();
    // Empty while the log is sound; otherwise what went wrong with its file, in words.
    const std::string& failure() const noexcept { return failure_; }
    void set_enabled(bool enabled);
    void set_threshold(std::int32_t threshold);
    void set_time_stamps(bool time_stamps);

    const std::string& file_name() const noexcept { return file_name_; }
    std::int32_t threshold() const noexcept { return threshold_; }
    bool enabled() const noexcept { return enabled_; }
    bool truncated() const noexcept { return truncated_; }
    bool time_stamps() const noexcept { return time_stamps_; }

    // True when a call at this level could have any effect (a write, or the first-message
    // truncation of the file).
    static bool passes(std::int32_t level) noexcept {
        return level >= gate_.load(std::memory_order_relaxed);
    }

    static void trace(std::int32_t level, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    // The format is UTF-16 and "%s" takes a const char16_t*; the message is written in UTF-8.
    static void wtrace(std::int32_t level, const char16_t* format, ...);

  private:
    // The log a message at this level is written to, or null when it is not written. The
    // first call truncates the file.
    static tk_trace_log* begin_message(std::int32_t level);
    void write_message(const char* bytes, size_t length);
    // Opens file_name_ for appending, emptying it when it has not been emptied yet in this
    // process. Sets failure_ and returns false when it cannot.
    bool open_file();
    void close_file() noexcept;
    void fail(const std::string& what, int error);
    void update_gate() noexcept;

    std::string file_name_;
    std::string failure_;
    int fd_ = -1;
    std::int32_t threshold_ = 3;
    bool line_feed_ = true;
    bool enabled_ = false;
    bool truncated_ = false;
    bool time_stamps_ = false;

    static inline std::atomic<std::int32_t> gate_{INT_MAX};
};

#define TK_TRACE(level, ...)                           \
    do {                                               \
        if (tk_trace_log::passes(level)) {             \
            tk_trace_log::trace((level), __VA_ARGS__); \
        }                                              \
    } while (0)

#define TK_WTRACE(level, ...)                           \
    do {                                                \
        if (tk_trace_log::passes(level)) {              \
            tk_trace_log::wtrace((level), __VA_ARGS__); \
        }                                               \
    } while (0)
