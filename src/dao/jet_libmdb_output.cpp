#include "dao/jet_libmdb_output.h"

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
    std::string pending;
    std::string last_line;
};

capture_state& state() {
    static capture_state instance;
    return instance;
}

ssize_t append_to_pending(void* cookie, const char* bytes, size_t size) {
    static_cast<capture_state*>(cookie)->pending.append(bytes, size);
    return static_cast<ssize_t>(size);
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
    s.pending.clear();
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
        if (!s.pending.empty()) {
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
