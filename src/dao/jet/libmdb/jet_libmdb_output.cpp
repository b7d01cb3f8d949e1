#include "dao/jet/libmdb/jet_libmdb_output.h"

#include <cstdio>
#include <mutex>
#include <string_view>

#include "tk/tk_trace_log.h"

namespace {

struct capture_state {
    std::recursive_mutex mutex;
    int depth = 0;
    FILE* saved_stdout = nullptr;
    FILE* saved_stderr = nullptr;
    FILE* stream = nullptr;
    // What libmdb printed since the outermost scope opened: its beginning, kept whole up
    // to a limit, and its latest bytes. A damaged property block can make libmdb print
    // the same warning millions of times.
    std::string pending;
    std::string recent;
    std::size_t left_out = 0;
    std::string last_line;
};

constexpr std::size_t kept_output = 64 * 1024;
constexpr std::size_t recent_output = 4 * 1024;

capture_state& state() {
    static capture_state instance;
    return instance;
}

ssize_t append_to_pending(void* cookie, const char* bytes, size_t size) {
    auto& s = *static_cast<capture_state*>(cookie);
    if (s.pending.size() + size <= kept_output) {
        s.pending.append(bytes, size);
    } else {
        s.left_out += size;
        s.recent.append(bytes, size);
        if (s.recent.size() > 2 * recent_output) {
            s.recent.erase(0, s.recent.size() - recent_output);
        }
    }
    return static_cast<ssize_t>(size);
}

// The last non-empty line of `text`, or empty.
std::string_view last_line_of(std::string_view text) {
    while (!text.empty()) {
        const auto start = text.find_last_of('\n', text.size() - 1);
        const std::string_view line =
            start == std::string_view::npos ? text : text.substr(start + 1);
        if (!line.empty()) {
            return line;
        }
        text = start == std::string_view::npos ? std::string_view() : text.substr(0, start);
    }
    return {};
}

FILE* capture_stream(capture_state& s) {
    if (s.stream == nullptr) {
        cookie_io_functions_t functions{};
        functions.write = append_to_pending;
        s.stream = fopencookie(&s, "w", functions);
        if (s.stream != nullptr) {
            setvbuf(s.stream, nullptr, _IONBF, 0);
        }
    }
    return s.stream;
}

void flush_to_trace(capture_state& s) {
    std::string_view rest(s.pending);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (!line.empty()) {
            s.last_line.assign(line);
            TK_TRACE(3, "libmdb: %s", s.last_line.c_str());
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    if (s.left_out > 0) {
        TK_TRACE(3, "libmdb: %zu more bytes of messages left out", s.left_out);
        const std::string_view last = last_line_of(s.recent);
        if (!last.empty()) {
            s.last_line.assign(last);
            TK_TRACE(3, "libmdb, last message: %s", s.last_line.c_str());
        }
    }
    s.pending.clear();
    s.recent.clear();
    s.left_out = 0;
}

}  // namespace

jet_libmdb_output::jet_libmdb_output() {
    capture_state& s = state();
    s.mutex.lock();
    if (s.depth++ == 0) {
        FILE* stream = capture_stream(s);
        s.saved_stdout = stdout;
        s.saved_stderr = stderr;
        if (stream != nullptr) {
            stdout = stream;
            stderr = stream;
        }
    }
}

jet_libmdb_output::~jet_libmdb_output() {
    capture_state& s = state();
    if (--s.depth == 0) {
        stdout = s.saved_stdout;
        stderr = s.saved_stderr;
        if (!s.pending.empty() || s.left_out > 0) {
            flush_to_trace(s);
        }
    }
    s.mutex.unlock();
}

std::string jet_libmdb_output::last_message() {
    capture_state& s = state();
    std::lock_guard lock(s.mutex);
    return s.last_line;
}

void jet_libmdb_output::forget_last_message() {
    capture_state& s = state();
    std::lock_guard lock(s.mutex);
    s.last_line.clear();
}
