#include "db2/ddl/db2_defaults.h"

#include <climits>
#include <cstdio>
#include <string_view>

#include "ole/ole_date.h"
#include "ole/ole_guid_extractor.h"
#include "ole/ole_variant.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_schema.h"

namespace {

bool is_space(char16_t c) noexcept {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool is_digit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

// The leading decimal integer of a text as the C library's wide-string-to-long reads it:
// blanks, a sign, digits; clamped to the 32-bit range of the platform the rule comes from.
long leading_long(std::u16string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<long>(value);
}

std::u16string decimal_text(long value) {
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%ld", value);
    return std::u16string(digits, digits + length);
}

// A DB2 numeric literal: an optional sign, digits with at most one point (at least one
// digit), and an optional exponent with its own sign and digits.
bool is_numeric_literal(std::u16string_view text) noexcept {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (is_digit(text[i])) {
            ++digits;
        } else if (text[i] == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            ++i;
        }
        std::size_t exponent_digits = 0;
        for (; i < text.size() && is_digit(text[i]); ++i) {
            ++exponent_digits;
        }
        if (exponent_digits == 0) {
            return false;
        }
    }
    return i == text.size();
}

std::u16string_view trim_blanks(std::u16string_view text) noexcept {
    while (!text.empty() && text.front() == u' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == u' ') {
        text.remove_suffix(1);
    }
    return text;
}

// A floating default: the source's text when it is a number. Text that is not a numeric
// literal (a decimal comma, an expression, a trailing word) would be written into CREATE
// TABLE as SQL of its own, so it gives no default instead.
std::u16string floating_default(const std::u16string& text) {
    const std::u16string_view literal = trim_blanks(text);
    if (!is_numeric_literal(literal)) {
        TK_WTRACE(2, u"Default value '%s' is not a number: no default", text.c_str());
        return std::u16string();
    }
    return std::u16string(literal);
}

std::u16string quoted(std::u16string_view text) {
    std::u16string literal;
    literal.reserve(text.size() + 2);
    literal.push_back(u'\'');
    for (const char16_t c : text) {
        if (c == u'\'') {
            literal.push_back(u'\'');
        }
        literal.push_back(c);
    }
    literal.push_back(u'\'');
    return literal;
}

std::u16string print_date(const SYSTEMTIME& t, std::int32_t kind) {
    char buffer[48];
    int length = 0;
    if (kind == ole_date::kind_time) {
        length = std::snprintf(buffer, sizeof buffer, "0000-00-00 %02d:%02d:%02d", t.wHour,
                               t.wMinute, t.wSecond);
    } else if (kind == ole_date::kind_date) {
        length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
    } else {
        length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear,
                               t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    }
    return std::u16string(buffer, buffer + (length > 0 ? length : 0));
}

}  // namespace

std::u16string to_db2_str(const std::u16string& text, VARTYPE type, std::int32_t date_kind) {
    TK_WTRACE(1, u"to_db2_str(%s,%d)", text.c_str(), static_cast<int>(type));
    if (text.empty()) {
        return u"''";
    }
    if (type == VT_DATE) {
        const ole_date date(text);
        if (!date.is_valid()) {
            return std::u16string();
        }
        SYSTEMTIME calendar = date.calendar();
        if (date_kind != ole_date::kind_time && calendar.wYear == 0 && calendar.wMonth == 0 &&
            calendar.wDay == 0) {
            // A time alone in a DATE or TIMESTAMP column: Access keeps such times on its day
            // zero, and so do the converted rows; a zero date would fail the CREATE TABLE.
            calendar.wYear = 1899;
            calendar.wMonth = 12;
            calendar.wDay = 30;
        }
        std::u16string printed = print_date(calendar, date_kind);
        if (date_kind == ole_date::kind_time) {
            static constexpr std::u16string_view zero_date = u"0000-00-00 ";
            const std::size_t at = printed.find(zero_date);
            if (at != std::u16string::npos) {
                TK_TRACE(2, "Null date has been found");
                printed.erase(at, zero_date.size());
            }
        }
        return quoted(printed);
    }
    const ole_guid_extractor guid(text);
    if (guid.has_guid()) {
        TK_TRACE(1, "BSTR IS AN GUID");
        return quoted(guid.get_guid());
    }
    return quoted(text);
}

std::u16string make_db2_def_val(const t_ftd* field) {
    if (field == nullptr) {
        throw tk_mail_assertion("db2_util", __LINE__);
    }
    const std::u16string text = field->def_value.to_wstring();
    TK_WTRACE(1, u"make_db2_def_val(%s)", text.c_str());
    if (text.empty()) {
        TK_TRACE(1, "Got empty def value");
        return std::u16string();
    }
    switch (field->vartype) {
        case VT_I2:
        case VT_I4:
        case VT_I1:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return decimal_text(leading_long(text)) == text ? text : std::u16string();
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_DECIMAL:
            return floating_default(text);
        case VT_DATE: {
            TK_TRACE(1, "Got DATE def value");
            const std::u16string canonical = ole_date(text).to_wstring();
            TK_WTRACE(1, u"After canonization: %s", canonical.c_str());
            if (canonical.empty()) {
                return std::u16string();
            }
            return to_db2_str(canonical, VT_DATE, field->type_detail);
        }
        case VT_BSTR: {
            TK_WTRACE(1, u"Got BSTR or DATE def value: %s", text.c_str());
            std::u16string value = text;
            if (field->size != 0 && value.size() > field->size) {
                value.resize(field->size);
            }
            return to_db2_str(value, VT_BSTR, 1);
        }
        case VT_BOOL:
            // The column's rows hold the characters '1' and '0' (see the cache's converter);
            // a default of X'01' would give later rows a value no converted row has.
            return leading_long(text) != 0 ? u"'1'" : u"'0'";
        default:
            return std::u16string();
    }
}
