#include "tk/tk_exception.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tk/tk_trace_log.h"

namespace {

std::string or_unknown(std::string message) {
    if (message.empty()) {
        message = "Unknown exception";
    }
    return message;
}

std::string system_error_text(int error) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

tk_exception::tk_exception(std::int32_t level) : message_("Unknown exception"), level_(level) {}

tk_exception::tk_exception(std::string message, std::int32_t level)
    : message_(or_unknown(std::move(message))), level_(level) {}

tk_exception::tk_exception(std::string message, std::int32_t code, std::int32_t level)
    : message_(or_unknown(std::move(message))), code_(code), level_(level) {}

const char* tk_exception::what() const noexcept {
    return message_.c_str();
}

tk_exception_ex::tk_exception_ex() : tk_exception(level_fatal) {
    const int error = errno;
    TK_TRACE(2, "tk_exception_ex::ctor");
    code_ = error;
    const std::string text = error != 0 ? system_error_text(error) : std::string();
    TK_TRACE(2, "GetLastError: %s", text.c_str());
    if (!text.empty()) {
        message_ = text;
    }
}

std::string tk_mail_assertion::location_code(const char* source, int line) {
    char location[512];
    std::snprintf(location, sizeof location, "%s\\%d", source != nullptr ? source : "", line);
    static const char digits[] = "0123456789abcdef";
    std::string code;
    for (const char* p = location; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        code += digits[byte >> 4];
        code += digits[byte & 0x0F];
    }
    return code;
}

tk_mail_assertion::tk_mail_assertion(const char* source, int line)
    : tk_exception("Internal error: \ncode=" + location_code(source, line), level_internal) {
    TK_TRACE(2, "tk_mail_assertion::ctor(%s)", source != nullptr ? source : "");
}

tk_final_exception::tk_final_exception() {
    TK_TRACE(2, "tk_final_exception::ctor");
}
