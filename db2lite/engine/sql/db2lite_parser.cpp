// The parser's entry point, the statement dispatch and the rules every statement shares:
// tokens, names, integers, expressions, DB2's syntax errors.
#include "engine/sql/db2lite_parser.h"

#include <charconv>

#include "engine/errors/db2lite_messages.h"
#include "engine/sql/db2lite_grammar.h"

namespace {

using tk = db2lite_token_kind;

}  // namespace

db2lite_ast db2lite_grammar::statement() {
    check_no_semicolon();
    const db2lite_token& first = peek();
    if (first.is_word("SELECT") || first.is_word("WITH") || first.is_word("VALUES") ||
        first.is_symbol("(")) {
        return db2lite_query{{0, tokens_.size() - 1}};
    }
    if (accept_word("INSERT")) {
        return insert();
    }
    if (accept_word("UPDATE")) {
        return update();
    }
    if (accept_word("DELETE")) {
        return delete_();
    }
    if (accept_word("CREATE")) {
        return create();
    }
    if (accept_word("ALTER")) {
        expect_word("TABLE");
        return alter_table();
    }
    if (accept_word("DROP")) {
        return drop();
    }
    if (accept_word("COMMENT")) {
        return comment();
    }
    if (accept_word("SET")) {
        return set_schema();
    }
    if (accept_word("GRANT") || accept_word("REVOKE")) {
        return grant(tokens_[pos_ - 1].is_word("REVOKE"));
    }
    if (accept_word("COMMIT") || accept_word("ROLLBACK")) {
        const bool commit = tokens_[pos_ - 1].is_word("COMMIT");
        accept_word("WORK");
        expect_end();
        return db2lite_transaction{commit};
    }
    unexpected("SELECT");
}

void db2lite_grammar::expect_word(std::string_view word) {
    if (!accept_word(word)) {
        unexpected(word);
    }
}

void db2lite_grammar::expect_symbol(std::string_view symbol) {
    if (!accept_symbol(symbol)) {
        unexpected(symbol);
    }
}

void db2lite_grammar::expect_end() {
    if (!peek().is_end()) {
        unexpected("END-OF-STATEMENT");
    }
}

void db2lite_grammar::unexpected(std::string_view expected) const {
    const db2lite_token& t = peek();
    std::string following;
    if (pos_ > 0) {
        const db2lite_token& before = tokens_[pos_ - 1];
        following = std::string(sql_.substr(before.offset, before.length));
    }
    throw db2lite_msg::syntax_error(db2lite_token_display(t, sql_), following, expected);
}

void db2lite_grammar::not_supported(std::string_view what) const {
    throw db2lite_msg::not_supported(what);
}

void db2lite_grammar::check_no_semicolon() const {
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        if (tokens_[i].is_symbol(";")) {
            std::string following;
            if (i > 0) {
                following = std::string(sql_.substr(tokens_[i - 1].offset, tokens_[i - 1].length));
            }
            throw db2lite_msg::syntax_error(";", following, "END-OF-STATEMENT");
        }
    }
}

std::string db2lite_grammar::name() {
    const db2lite_token& t = peek();
    if (!t.is_name()) {
        unexpected("<identifier>");
    }
    next();
    return t.text;
}

db2lite_object_name db2lite_grammar::object_name() {
    db2lite_object_name out;
    out.token = pos_;
    out.name = name();
    if (accept_symbol(".")) {
        out.schema = std::move(out.name);
        out.name = name();
    }
    return out;
}

std::vector<std::string> db2lite_grammar::name_list() {
    std::vector<std::string> out;
    expect_symbol("(");
    do {
        out.push_back(name());
    } while (accept_symbol(","));
    expect_symbol(")");
    return out;
}

std::int64_t db2lite_grammar::integer_value() {
    bool negative = false;
    if (accept_symbol("-")) {
        negative = true;
    } else {
        accept_symbol("+");
    }
    const db2lite_token& t = peek();
    if (t.kind != tk::integer) {
        unexpected("<integer>");
    }
    next();
    std::int64_t value = 0;
    const auto result = std::from_chars(t.text.data(), t.text.data() + t.text.size(), value);
    if (result.ec != std::errc()) {
        throw db2lite_msg::invalid_numeric_literal(t.text);
    }
    return negative ? -value : value;
}

// Skips one expression: up to a comma or closing parenthesis at its own depth, or one
// of the stop words there.
db2lite_token_range db2lite_grammar::expression(
    std::initializer_list<std::string_view> stop_words) {
    db2lite_token_range range{pos_, pos_};
    int depth = 0;
    while (!peek().is_end()) {
        const db2lite_token& t = peek();
        if (depth == 0) {
            if (t.is_symbol(",") || t.is_symbol(")")) {
                break;
            }
            bool stop = false;
            for (const auto word : stop_words) {
                if (t.is_word(word)) {
                    stop = true;
                }
            }
            if (stop) {
                break;
            }
        }
        if (t.is_symbol("(")) {
            ++depth;
        } else if (t.is_symbol(")")) {
            --depth;
        }
        next();
    }
    range.end = pos_;
    if (range.empty()) {
        unexpected("<expression>");
    }
    return range;
}

db2lite_ast db2lite_parse(std::string_view sql, const std::vector<db2lite_token>& tokens) {
    return db2lite_grammar(sql, tokens).statement();
}
