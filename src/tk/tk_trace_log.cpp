#include "tk/tk_trace_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "tk/files/tk_exe_path.h"
#include "tk/text/tk_utf.h"
#include "tk/text/tk_wformat.h"

namespace {

constexpr size_t wide_message_limit = 10240;

std::string default_log_name() {
    std::string path = tk_executable_path();
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        path.erase(dot);
    }
    return path + ".log";
}

void truncate_file(const std::string& file_name) {
    std::FILE* file = std::fopen(file_name.c_str(), "wb");
    if (file != nullptr) {
        std::fclose(file);
    }
}

}  // namespace

tk_trace_log::tk_trace_log(const std::string& file_name, bool enabled, std::int32_t threshold,
                           bool time_stamps)
    : file_name_(file_name.empty() ? default_log_name() : file_name),
      threshold_(threshold),
      enabled_(enabled),
      time_stamps_(time_stamps) {
    if (enabled_) {
        truncate_file(file_name_);
        truncated_ = true;
    }
    update_gate();
}

tk_trace_log::~tk_trace_log() {
    gate_.store(INT_MAX, std::memory_order_relaxed);
}

void tk_trace_log::set_file_name(const std::string& file_name) {
    file_name_ = file_name.empty() ? default_log_name() : file_name;
}

void tk_trace_log::set_enabled(bool enabled) {
    enabled_ = enabled;
    update_gate();
}

void tk_trace_log::set_threshold(std::int32_t threshold) {
    threshold_ = threshold;
    update_gate();
}

void tk_trace_log::set_time_stamps(bool time_stamps) {
    time_stamps_ = time_stamps;
}

void tk_trace_log::update_gate() noexcept {
    std::int32_t gate = INT_MAX;
    if (enabled_) {
        // Until the first message has truncated the file, every call must come in.
        gate = truncated_ ? threshold_ : INT_MIN;
    }
    gate_.store(gate, std::memory_order_relaxed);
}

tk_trace_log* tk_trace_log::begin_message(std::int32_t level) {
    if (!exists()) {
        return nullptr;
    }
    tk_trace_log& log = *instance();
    if (!log.enabled_) {
        return nullptr;
    }
    if (!log.truncated_) {
        truncate_file(log.file_name_);
        log.truncated_ = true;
        log.update_gate();
    }
    return level >= log.threshold_ ? &log : nullptr;
}

void tk_trace_log::write_message(const char* bytes, size_t length) const {
    std::FILE* file = std::fopen(file_name_.c_str(), "ab");
    if (file == nullptr) {
        return;
    }
    if (time_stamps_) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::fprintf(file, "%02d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec);
    }
    if (length > 0) {
        std::fwrite(bytes, 1, length, file);
    }
    if (line_feed_) {
        std::fputc('\n', file);
    }
    std::fclose(file);
}

void tk_trace_log::trace(std::int32_t level, const char* format, ...) {
    tk_trace_log* const log = begin_message(level);
    if (log == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    char small[1024];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(copy);
        log->write_message(nullptr, 0);
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(copy);
        log->write_message(small, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    va_end(copy);
    log->write_message(big.data(), static_cast<size_t>(n));
}

void tk_trace_log::wtrace(std::int32_t level, const char16_t* format, ...) {
    tk_trace_log* const log = begin_message(level);
    if (log == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::u16string message = tk_vwformat(format, args);
    va_end(args);
    if (message.size() > wide_message_limit) {
        message.resize(wide_message_limit);
    }
    std::string bytes = tk_utf16_to_utf8(message);
    if (bytes.size() > wide_message_limit) {
        // Too long in UTF-8: only the line feed is written for this message.
        bytes.clear();
    }
    log->write_message(bytes.data(), bytes.size());
}
