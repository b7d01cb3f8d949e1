#include "dao/dao_default_value.h"

#include <string>

#include "dao/dao_types.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::int16_t db_date = 8;
constexpr std::int16_t db_text = 10;

bool is_blank(char16_t c) {
    return c == u' ' || c == u'\t';
}

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::u16string_view trim_blanks(std::u16string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool is_integer_or_float(VARTYPE type) {
    return type == VT_UI1 || type == VT_I2 || type == VT_I4 || type == VT_I8 || type == VT_R4 ||
           type == VT_R8;
}

bool is_numeric(VARTYPE type) {
    return is_integer_or_float(type) || type == VT_CY || type == VT_DECIMAL;
}

// Blanks, a sign, digits with one decimal point or comma, and for the types that are not
// integers an exponent: what the parsing rules read whole.
bool is_plain_number(std::u16string_view text, VARTYPE type) {
    text = trim_blanks(text);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && (text[i] == u'.' || text[i] == u',')) {
        ++i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    const bool integer = type == VT_UI1 || type == VT_I2 || type == VT_I4 || type == VT_I8;
    if (!integer && i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            ++i;
        }
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++exponent_digits;
        }
        if (exponent_digits == 0) {
            return false;
        }
    }
    return i == text.size();
}

bool equals_ascii_ignore_case(std::u16string_view text, std::string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (c != static_cast<char16_t>(word[i])) {
            return false;
        }
    }
    return true;
}

bool is_enclosed(std::u16string_view text, char16_t mark) {
    return text.size() > 1 && text.front() == mark && text.back() == mark;
}

bool is_plain_literal(std::u16string_view text, std::int16_t dao_type, VARTYPE type) {
    if (dao_type == db_date) {
        return is_enclosed(text, u'#');
    }
    if (dao_type == db_text) {
        return is_enclosed(text, u'"');
    }
    if (type == VT_BOOL) {
        return equals_ascii_ignore_case(text, "yes") || equals_ascii_ignore_case(text, "no") ||
               equals_ascii_ignore_case(text, "true") || equals_ascii_ignore_case(text, "false") ||
               is_plain_number(text, VT_I4);
    }
    return is_numeric(type) && is_plain_number(text, type);
}

}  // namespace

ole_variant dao_parse_default_value(std::u16string_view stored, std::int16_t dao_type) {
    const VARTYPE type = dao_vartype_of(dao_type);
    std::u16string_view text = stored;
    if (!text.empty() && text.front() == u'=') {
        const std::u16string_view literal = trim_blanks(text.substr(1));
        if (is_plain_literal(literal, dao_type, type)) {
            text = literal;
        } else if (is_integer_or_float(type)) {
            return ole_variant();
        }
    } else if (is_integer_or_float(type) && !text.empty() && !is_plain_number(text, type)) {
        return ole_variant();
    }
    if (dao_type == db_date) {
        TK_TRACE(1, "Got date/time def.value");
        if (is_enclosed(text, u'#')) {
            text = text.substr(1, text.size() - 2);
        }
    } else if (dao_type == db_text) {
        TK_TRACE(1, "Got string def.value");
        if (is_enclosed(text, u'"')) {
            text = text.substr(1, text.size() - 2);
        }
    }
    return ole_variant::from_wstring(std::u16string(text), type);
}
