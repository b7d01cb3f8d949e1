// DB2 SQL as tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// DB2's lexical rules: ordinary identifiers fold to upper case, delimited ones ("a""b")
// keep their case, strings are '...' with '' inside, X'..' is a hexadecimal string,
// G'..'/N'..' graphic strings, -- and /* */ comments, ? parameter markers.
enum class db2lite_token_kind : std::uint8_t {
    end,
    word,        // ordinary identifier or keyword; text is upper-cased
    delimited,   // "delimited identifier"; text is the name
    string,      // text is the value (UTF-8)
    hex_string,  // text is the bytes
    integer,     // text is the literal
    decimal,     // digits with a point
    floating,    // with an exponent
    parameter,   // ?
    symbol,      // text is the operator or punctuation
};

struct db2lite_token {
    db2lite_token_kind kind = db2lite_token_kind::end;
    std::string text;
    std::size_t offset = 0;  // in the statement text
    std::size_t length = 0;

    bool is_word(std::string_view upper) const {
        return kind == db2lite_token_kind::word && text == upper;
    }
    bool is_symbol(std::string_view s) const {
        return kind == db2lite_token_kind::symbol && text == s;
    }
    bool is_name() const {
        return kind == db2lite_token_kind::word || kind == db2lite_token_kind::delimited;
    }
    bool is_end() const { return kind == db2lite_token_kind::end; }
};

// Splits a statement into tokens, ending with one `end` token. Raises DB2's lexical
// errors: SQL0007N (invalid character), SQL0010N (unterminated string), SQL0110N (bad
// hexadecimal constant), SQL0107N (name longer than 128 bytes).
std::vector<db2lite_token> db2lite_tokenize(std::string_view sql);

// The token as DB2 quotes it in SQL0104N ("END-OF-STATEMENT" for the end).
std::string db2lite_token_display(const db2lite_token& token, std::string_view sql);
