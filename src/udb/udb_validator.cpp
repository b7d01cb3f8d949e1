#include "udb/udb_validator.h"

#include <cstdio>

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_compare.h"

udb_validator::udb_validator(std::uint32_t max_length) : max_length_(max_length) {
    TK_TRACE(2, "udb_validator::ctor");
}

udb_validator::~udb_validator() = default;

bool udb_validator::is_acceptable(std::u16string_view name) const {
    TK_WTRACE(1, u"udb_validator::is_acceptable(%s)", std::u16string(name).c_str());
    if (max_length_ != 0 && name.size() > max_length_) {
        TK_TRACE(1, "The name is too long");
        return false;
    }
    for (const std::u16string& restricted : restricted_names_) {
        if (udb_equal_ignore_case(restricted, name)) {
            TK_TRACE(1, "The name is restricted");
            return false;
        }
    }
    for (const char16_t c : illegal_chars_) {
        if (name.find(c) != std::u16string_view::npos) {
            TK_WTRACE(1, u"The name contains illegal: %c", static_cast<int>(c));
            return false;
        }
    }
    return true;
}

bool udb_validator::is_duplicated(std::u16string_view name) const {
    TK_WTRACE(1, u"udb_validator::is_duplicated(%s)", std::u16string(name).c_str());
    for (const std::u16string& used : used_names_) {
        TK_WTRACE(1, u"Processing %s", used.c_str());
        if (udb_equal_ignore_case(used, name)) {
            return true;
        }
    }
    return false;
}

std::u16string udb_validator::get_safe_name(std::u16string_view name) const {
    TK_WTRACE(1, u"udb_validator::get_safe_name(%s)", std::u16string(name).c_str());
    std::u16string safe(name);
    if (max_length_ != 0 && safe.size() > max_length_) {
        safe.resize(max_length_ - 1);
    }
    for (const char16_t c : illegal_chars_) {
        for (char16_t& k : safe) {
            if (k == c) {
                k = u'_';
            }
        }
    }
    if (is_acceptable(safe) && !is_duplicated(safe)) {
        return safe;
    }
    // Room for the five-digit counter; a limit under 6 leaves no room for any base.
    if (max_length_ != 0 && safe.size() + 5 > max_length_) {
        safe.resize(max_length_ > 6 ? max_length_ - 6 : 0);
    }
    const std::size_t base_length = safe.size();
    for (int counter = 0; counter <= 99999; ++counter) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%05d", counter);
        safe.resize(base_length);
        for (const char* p = digits; *p != '\0'; ++p) {
            safe.push_back(static_cast<char16_t>(*p));
        }
        if (is_acceptable(safe) && !is_duplicated(safe)) {
            return safe;
        }
    }
    throw tk_mail_assertion("udb_vali", 54);
}

void udb_validator::add_mapped_pair(const std::u16string& source,
                                    const std::u16string& destination) {
    TK_WTRACE(1, u"udb_validator::add_mapped_pair(%s,%s)", source.c_str(), destination.c_str());
    mapped_pairs_.add(source, destination);
}
