#include "db2/names/db2_validator.h"

#include <unicode/uchar.h>

#include "tk/tk_trace_log.h"
#include "udb/udb_compare.h"

db2_validator::db2_validator() : udb_validator(max_name_length) {}

bool db2_validator::is_letter(char16_t c) noexcept {
    return u_isalpha(static_cast<UChar32>(c)) != 0;
}

bool db2_validator::is_name_char(char16_t c) noexcept {
    return is_letter(c) || u_isdigit(static_cast<UChar32>(c)) != 0 || c == u'_' || c == u'$' ||
           c == u'#';
}

bool db2_validator::is_acceptable(std::u16string_view name) const {
    TK_WTRACE(1, u"db2_validator::is_acceptable(%s)", std::u16string(name).c_str());
    if (name.empty() || name.size() > max_length_) {
        return false;
    }
    if (!is_letter(name[0])) {
        return false;
    }
    for (const char16_t c : name) {
        if (!is_name_char(c)) {
            TK_WTRACE(2, u"Name contains invalid symbol: '%c'", static_cast<int>(c));
            return false;
        }
    }
    for (const std::u16string& restricted : restricted_names_) {
        if (udb_equal_ignore_case(restricted, name)) {
            return false;
        }
    }
    return true;
}

std::u16string db2_validator::get_safe_name(std::u16string_view name) const {
    TK_WTRACE(1, u"db2_validator::get_safe_name(%s)", std::u16string(name).c_str());
    std::u16string safe;
    safe.reserve(name.size() + 1);
    if (name.empty() || !is_letter(name[0])) {
        safe.push_back(u'A');
    }
    safe.append(name);
    if (safe.size() > max_length_) {
        safe.resize(max_length_ - 1);
    }
    for (char16_t& c : safe) {
        if (!is_name_char(c)) {
            c = u'_';
        }
    }
    return udb_validator::get_safe_name(safe);
}
