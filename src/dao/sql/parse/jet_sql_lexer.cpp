#include "dao/sql/parse/jet_sql_lexer.h"

#include <unicode/uchar.h>

#include "dao/sql/common/jet_sql_error.h"

namespace {

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

UChar32 code_point_at(std::u16string_view text, size_t i, size_t& length) {
    const char16_t lead = text[i];
    if (lead >= 0xD800 && lead <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
        length = 2;
        return 0x10000 + ((lead - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    length = 1;
    return lead;
}

bool starts_word(UChar32 c) {
    return c == u'_' || u_isalpha(c);
}

bool continues_word(UChar32 c) {
    return c == u'_' || u_isalnum(c) || u_hasBinaryProperty(c, UCHAR_ID_CONTINUE);
}

[[noreturn]] void fail_in(std::int32_t number, std::string_view what, std::u16string_view sql,
                          size_t begin) {
    throw jet_sql_error::in_expression(number, what, sql.substr(begin));
}

}  // namespace

bool jet_sql_token::is_word(std::string_view keyword) const {
    if (kind != jet_sql_token_kind::word || text.size() != keyword.size()) {
        return false;
    }
    for (size_t i = 0; i < keyword.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - 32);
        }
        char k = keyword[i];
        if (k >= 'a' && k <= 'z') {
            k = static_cast<char>(k - 32);
        }
        if (c != static_cast<char16_t>(k)) {
            return false;
        }
    }
    return true;
}

std::vector<jet_sql_token> jet_sql_tokenize(std::u16string_view sql) {
    std::vector<jet_sql_token> tokens;
    size_t i = 0;
    while (i < sql.size()) {
        const char16_t c = sql[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v') {
            ++i;
            continue;
        }
        jet_sql_token token;
        token.begin = i;
        if (c == u'\'' || c == u'"') {
            token.kind = jet_sql_token_kind::text;
            size_t j = i + 1;
            bool closed = false;
            while (j < sql.size()) {
                if (sql[j] == c) {
                    if (j + 1 < sql.size() && sql[j + 1] == c) {
                        token.text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                token.text += sql[j++];
            }
            if (!closed) {
                fail_in(jet_sql_error::missing_operator, "Syntax error in string", sql, i);
            }
            i = j;
        } else if (c == u'`') {
            // Access also quotes a name with back-quotes; it runs to the next one.
            token.kind = jet_sql_token_kind::name;
            const size_t close = sql.find(u'`', i + 1);
            if (close == std::u16string_view::npos || close == i + 1) {
                throw jet_sql_error::in_expression(
                    jet_sql_error::invalid_bracketing, "Invalid bracketing of name",
                    sql.substr(i, close == std::u16string_view::npos ? sql.size() - i : 2));
            }
            token.text = std::u16string(sql.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == u'[') {
            token.kind = jet_sql_token_kind::name;
            size_t j = i + 1;
            bool closed = false;
            while (j < sql.size()) {
                if (sql[j] == u']') {
                    if (j + 1 < sql.size() && sql[j + 1] == u']') {
                        token.text += u']';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                if (sql[j] == u'[') {
                    break;
                }
                token.text += sql[j++];
            }
            if (!closed || token.text.empty()) {
                throw jet_sql_error::in_expression(jet_sql_error::invalid_bracketing,
                                                   "Invalid bracketing of name",
                                                   sql.substr(i, std::min(j + 1, sql.size()) - i));
            }
            i = j;
        } else if (c == u'#') {
            token.kind = jet_sql_token_kind::date;
            const size_t close = sql.find(u'#', i + 1);
            if (close == std::u16string_view::npos) {
                fail_in(jet_sql_error::missing_operator, "Syntax error in date", sql, i);
            }
            token.text = std::u16string(sql.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (is_digit(c) || (c == u'.' && i + 1 < sql.size() && is_digit(sql[i + 1]))) {
            token.kind = jet_sql_token_kind::number;
            size_t j = i;
            while (j < sql.size() && is_digit(sql[j])) {
                ++j;
            }
            if (j < sql.size() && sql[j] == u'.') {
                ++j;
                while (j < sql.size() && is_digit(sql[j])) {
                    ++j;
                }
            }
            if (j < sql.size() && (sql[j] == u'e' || sql[j] == u'E')) {
                size_t k = j + 1;
                if (k < sql.size() && (sql[k] == u'+' || sql[k] == u'-')) {
                    ++k;
                }
                if (k < sql.size() && is_digit(sql[k])) {
                    while (k < sql.size() && is_digit(sql[k])) {
                        ++k;
                    }
                    j = k;
                }
            }
            token.text = std::u16string(sql.substr(i, j - i));
            i = j;
        } else {
            size_t length = 1;
            const UChar32 point = code_point_at(sql, i, length);
            // A name written @Name (as other SQL dialects mark a parameter) is one word; being
            // no field, it asks for a value as any undeclared name does.
            const bool at_name =
                c == u'@' && i + 1 < sql.size() && starts_word(code_point_at(sql, i + 1, length));
            if (at_name) {
                length += 1;
            }
            if (at_name || starts_word(point)) {
                token.kind = jet_sql_token_kind::word;
                size_t j = i + length;
                while (j < sql.size()) {
                    const UChar32 next = code_point_at(sql, j, length);
                    if (!continues_word(next)) {
                        break;
                    }
                    j += length;
                }
                // Access's string functions may carry a trailing $ (Left$, Format$).
                if (j < sql.size() && sql[j] == u'$') {
                    ++j;
                }
                token.text = std::u16string(sql.substr(i, j - i));
                i = j;
            } else {
                token.kind = jet_sql_token_kind::symbol;
                static constexpr std::u16string_view two_char[] = {u"<>", u"<=", u">="};
                static constexpr std::u16string_view one_char = u"+-*/\\^&=<>(),.!;";
                bool matched = false;
                for (const auto symbol : two_char) {
                    if (sql.substr(i, 2) == symbol) {
                        token.text = std::u16string(symbol);
                        i += 2;
                        matched = true;
                        break;
                    }
                }
                if (!matched) {
                    if (one_char.find(c) == std::u16string_view::npos) {
                        fail_in(jet_sql_error::missing_operator, "Syntax error (missing operator)",
                                sql, i);
                    }
                    token.text = std::u16string(1, c);
                    ++i;
                }
            }
        }
        token.end = i;
        tokens.push_back(std::move(token));
    }
    jet_sql_token end;
    end.begin = end.end = sql.size();
    tokens.push_back(std::move(end));
    return tokens;
}
