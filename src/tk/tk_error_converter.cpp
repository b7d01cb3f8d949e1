#include "tk/tk_error_converter.h"

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

tk_error_converter::tk_error_converter(size_t count, const tk_error_entry* table) {
    TK_TRACE(2, "tk_error_converter::ctor (map size=%d)", static_cast<int>(count));
    load_map(count, table);
}

void tk_error_converter::load_map(size_t count, const tk_error_entry* table) {
    TK_TRACE(2, "tk_error_converter::load_map (map size=%d)", static_cast<int>(count));
    if (table == nullptr) {
        throw tk_mail_assertion("tk_errco", 43);
    }
    for (size_t i = 0; i < count; ++i) {
        texts_.emplace(table[i].code, table[i].text != nullptr ? table[i].text : "");
    }
}

std::string tk_error_converter::convert(std::int32_t code) const {
    TK_TRACE(2, "tk_error_converter::convert(%d)", code);
    const auto found = texts_.find(code);
    if (found == texts_.end()) {
        TK_TRACE(1, "Error message not found!");
        return {};
    }
    TK_TRACE(1, "Error message has been found: %s", found->second.c_str());
    return found->second;
}
