#include "common/common_error_handler.h"

#include <algorithm>

#include "tk/text/tk_code_page.h"
#include "tk/text/tk_wformat.h"
#include "tk/tk_trace_log.h"

error_handler::error_handler(size_t count, const tk_error_entry* table)
    : error_texts_(count, table) {
    TK_TRACE(2, "error_handler::ctor");
}

error_handler::~error_handler() noexcept = default;

void error_handler::set_context(std::u16string_view table) {
    context_ = tk_wide_to_ansi(table);
}

void error_handler::set_context(std::u16string_view table, std::int32_t record) {
    const std::u16string name(table);
    context_ = tk_wide_to_ansi(tk_wformat(u"%s, record #%d", name.c_str(), record));
}

std::string error_handler::user_text(const tk_exception& e) const {
    std::string text = error_texts_.convert(e.code());
    return text.empty() ? e.message() : text;
}

void error_handler::handle(const tk_exception& e, bool top_level) {
    TK_TRACE(2, "error_handler::handle");
    if (e.level() == tk_exception::level_internal) {
        TK_TRACE(3, "Internal error:\n%s", e.what());
        on_internal_error(e);
    }
    std::string text;
    if (!context_.empty()) {
        text = context_ + ": ";
    }
    text += user_text(e);
    TK_TRACE(3, "Error:\n%s", text.c_str());
    std::replace(text.begin(), text.end(), '\n', ' ');
    on_text_composed(text);
    if (e.level() == tk_exception::level_fatal) {
        on_fatal_error(text, top_level);
    } else {
        on_error(text, top_level);
    }
}
