#include "common/common_console_error_handler.h"

#include <cstdlib>
#include <utility>

#include "tk/text/tk_escape.h"
#include "tk/tk_trace_log.h"

const tk_error_entry agent_error_texts[2] = {
    {-1032,
     "Cannot connect to DB2 server. Check to verify that DB2 server is launched and allows "
     "connection."},
    {-30082, "Incorrect username or password"},
};

console_error_handler::console_error_handler(size_t count, const tk_error_entry* table,
                                             std::FILE* out)
    : error_handler(count, table), out_(out) {}

void console_error_handler::on_internal_error(const tk_exception& e) {
    if (before_report_) {
        before_report_();
    }
    // Shown even when silent: the location code is what support needs.
    std::fprintf(out_, "Internal error: %s\n", tk_escape_controls(e.what()).c_str());
    std::fflush(out_);
    exit_process();
}

void console_error_handler::report(const std::string& text) {
    if (!silent()) {
        if (before_report_) {
            before_report_();
        }
        std::fprintf(out_, "Error:\n%s\n", tk_escape_controls(text).c_str());
        std::fflush(out_);
    }
}

void console_error_handler::on_fatal_error(const std::string& text, bool /*top_level*/) {
    report(text);
    TK_TRACE(1, "Got 1-level error");
    exit_process();
}

void console_error_handler::on_error(const std::string& text, bool /*top_level*/) {
    report(text);
    TK_TRACE(1, "Got 0-level error");
}

void console_error_handler::exit_process() {
    if (const std::function<void()> last_words = std::exchange(before_exit_, nullptr)) {
        try {
            last_words();
        } catch (...) {
            // Ending the process matters more than its last line.
        }
    }
    std::exit(-1);
}
