#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The words, names, literals and symbols of an Access SQL text. Access SQL has no
// comments: "--" is two minus signs.
enum class jet_sql_token_kind : unsigned char {
    end,
    word,    // a bare name or keyword: Customers, SELECT, Left$
    name,    // a bracketed name, "]]" standing for "]": [Order Details]
    text,    // a string literal in single or double quotes, doubled quotes unescaped
    number,  // 12, 1.5, .5, 1E-3
    date,    // the inside of #...#
    symbol,  // + - * / \ ^ & = <> < > <= >= ( ) , . ! ;
};

struct jet_sql_token {
    jet_sql_token_kind kind = jet_sql_token_kind::end;
    std::u16string text;
    size_t begin = 0;  // offsets into the SQL text, in UTF-16 code units
    size_t end = 0;

    bool is_symbol(std::u16string_view symbol) const {
        return kind == jet_sql_token_kind::symbol && text == symbol;
    }
    // Keywords compare without regard to case.
    bool is_word(std::string_view keyword) const;
};

// Throws jet_sql_error for an unterminated string, name or date, and for characters that
// have no place in Access SQL.
std::vector<jet_sql_token> jet_sql_tokenize(std::u16string_view sql);
