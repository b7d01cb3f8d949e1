#include "tk/settings/tk_cmdli.h"

#include <cstring>

#include "tk/tk_exception.h"

tk_cmdli::tk_cmdli(int count, char* const* arguments, const tk_cmdli_option* table)
    : table_(table), current_(arguments), remaining_(count > 0 ? count : 0) {
    if (remaining_ > 0) {
        examine();
    }
}

void tk_cmdli::next() {
    if (remaining_ == 0) {
        return;
    }
    ++current_;
    --remaining_;
    if (remaining_ > 0) {
        examine();
    }
}

void tk_cmdli::examine() {
    const char* argument = *current_;
    for (const tk_cmdli_option* row = table_;; ++row) {
        const size_t length = std::strlen(row->prefix);
        if (std::strncmp(argument, row->prefix, length) != 0) {
            continue;
        }
        value_ = argument + length;
        if (length > 0) {
            code_ = row->code;
            return;
        }
        code_ = unrecognised_code;
        if (unrecognised_count_ == max_unrecognised) {
            throw tk_mail_assertion("..\\TK/tk_cmdli", 52);
        }
        unrecognised_[static_cast<size_t>(unrecognised_count_++)] = argument;
        return;
    }
}
