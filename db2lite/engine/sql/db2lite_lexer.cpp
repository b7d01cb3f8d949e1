// Tokenizing DB2 SQL.
#include "engine/sql/db2lite_lexer.h"

#include "engine/errors/db2lite_messages.h"
#include "engine/values/db2lite_hex.h"

namespace {

constexpr std::size_t max_name_bytes = 128;

bool is_letter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}
bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool is_name_start(unsigned char c) {
    return is_letter(c) || c == '@' || c == '#' || c == '$';
}
bool is_name_part(unsigned char c) {
    return is_name_start(c) || is_digit(c) || c == '_';
}
bool is_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

class lexer {
  public:
    explicit lexer(std::string_view sql) : sql_(sql) {}

    std::vector<db2lite_token> run() {
        std::vector<db2lite_token> tokens;
        while (true) {
            skip_blanks_and_comments();
            db2lite_token token;
            token.offset = pos_;
            if (pos_ >= sql_.size()) {
                tokens.push_back(std::move(token));
                return tokens;
            }
            read_token(token);
            token.length = pos_ - token.offset;
            tokens.push_back(std::move(token));
        }
    }

  private:
    unsigned char at(std::size_t i) const {
        return i < sql_.size() ? static_cast<unsigned char>(sql_[i]) : 0;
    }

    void skip_blanks_and_comments() {
        while (pos_ < sql_.size()) {
            const unsigned char c = at(pos_);
            if (is_space(c)) {
                ++pos_;
            } else if (c == '-' && at(pos_ + 1) == '-') {
                while (pos_ < sql_.size() && sql_[pos_] != '\n') {
                    ++pos_;
                }
            } else if (c == '/' && at(pos_ + 1) == '*') {
                const auto close = sql_.find("*/", pos_ + 2);
                pos_ = close == std::string_view::npos ? sql_.size() : close + 2;
            } else {
                return;
            }
        }
    }

    // The text before `offset`, as DB2 shows it after "following".
    std::string preceding(std::size_t offset) const {
        std::size_t start = offset > 20 ? offset - 20 : 0;
        std::string_view before = sql_.substr(start, offset - start);
        while (!before.empty() && is_space(static_cast<unsigned char>(before.back()))) {
            before.remove_suffix(1);
        }
        return std::string(before);
    }

    void read_quoted_string(db2lite_token& token, std::size_t quote_at) {
        pos_ = quote_at + 1;
        std::string value;
        while (true) {
            if (pos_ >= sql_.size()) {
                throw db2lite_msg::unterminated_string(sql_.substr(quote_at, 20));
            }
            const char c = sql_[pos_++];
            if (c == '\'') {
                if (at(pos_) == '\'') {
                    value += '\'';
                    ++pos_;
                    continue;
                }
                break;
            }
            value += c;
        }
        token.text = std::move(value);
    }

    void read_hex_string(db2lite_token& token, std::size_t quote_at) {
        read_quoted_string(token, quote_at);
        std::string bytes;
        if (!db2lite_hex::decode(token.text, bytes)) {
            throw db2lite_msg::invalid_hex_constant(sql_.substr(token.offset, pos_ - token.offset));
        }
        token.kind = db2lite_token_kind::hex_string;
        token.text = std::move(bytes);
    }

    void read_token(db2lite_token& token) {
        const unsigned char c = at(pos_);
        const unsigned char next = at(pos_ + 1);
        if (c == '\'') {
            token.kind = db2lite_token_kind::string;
            read_quoted_string(token, pos_);
            return;
        }
        if ((c == 'X' || c == 'x') && next == '\'') {
            read_hex_string(token, pos_ + 1);
            return;
        }
        if ((c == 'G' || c == 'g' || c == 'N' || c == 'n') && next == '\'') {
            token.kind = db2lite_token_kind::string;
            read_quoted_string(token, pos_ + 1);
            return;
        }
        if ((c == 'B' || c == 'b') && (next == 'X' || next == 'x') && at(pos_ + 2) == '\'') {
            read_hex_string(token, pos_ + 2);
            return;
        }
        if (is_name_start(c)) {
            std::size_t start = pos_;
            while (pos_ < sql_.size() && is_name_part(at(pos_))) {
                ++pos_;
            }
            std::string name(sql_.substr(start, pos_ - start));
            for (char& ch : name) {
                if (ch >= 'a' && ch <= 'z') {
                    ch = static_cast<char>(ch - 'a' + 'A');
                }
            }
            if (name.size() > max_name_bytes) {
                throw db2lite_msg::name_too_long(name, static_cast<int>(max_name_bytes));
            }
            token.kind = db2lite_token_kind::word;
            token.text = std::move(name);
            return;
        }
        if (c == '"') {
            ++pos_;
            std::string name;
            while (true) {
                if (pos_ >= sql_.size()) {
                    throw db2lite_msg::syntax_error(sql_.substr(token.offset, 20),
                                                    preceding(token.offset), "\"");
                }
                const char ch = sql_[pos_++];
                if (ch == '"') {
                    if (at(pos_) == '"') {
                        name += '"';
                        ++pos_;
                        continue;
                    }
                    break;
                }
                name += ch;
            }
            if (name.empty()) {
                throw db2lite_msg::syntax_error("\"\"", preceding(token.offset), "<identifier>");
            }
            if (name.size() > max_name_bytes) {
                throw db2lite_msg::name_too_long(name, static_cast<int>(max_name_bytes));
            }
            token.kind = db2lite_token_kind::delimited;
            token.text = std::move(name);
            return;
        }
        if (is_digit(c) || (c == '.' && is_digit(next))) {
            read_number(token);
            return;
        }
        if (c == '?') {
            ++pos_;
            token.kind = db2lite_token_kind::parameter;
            token.text = "?";
            return;
        }
        static constexpr std::string_view two_char[] = {"<=", ">=", "<>", "!=", "||", "^="};
        for (const auto op : two_char) {
            if (sql_.substr(pos_, 2) == op) {
                pos_ += 2;
                token.kind = db2lite_token_kind::symbol;
                token.text = op == "!=" || op == "^=" ? "<>" : std::string(op);
                return;
            }
        }
        static constexpr std::string_view one_char = "(),.;+-*/=<>:";
        if (one_char.find(static_cast<char>(c)) != std::string_view::npos) {
            ++pos_;
            token.kind = db2lite_token_kind::symbol;
            token.text = std::string(1, static_cast<char>(c));
            return;
        }
        // One whole UTF-8 character for the message.
        std::size_t length = 1;
        if (c >= 0xC0) {
            length = c >= 0xF0 ? 4 : (c >= 0xE0 ? 3 : 2);
        }
        throw db2lite_msg::invalid_character(sql_.substr(pos_, length), preceding(pos_));
    }

    void read_number(db2lite_token& token) {
        const std::size_t start = pos_;
        bool point = false;
        while (is_digit(at(pos_)) || (at(pos_) == '.' && !point)) {
            if (at(pos_) == '.') {
                point = true;
            }
            ++pos_;
        }
        token.kind = point ? db2lite_token_kind::decimal : db2lite_token_kind::integer;
        if (at(pos_) == 'E' || at(pos_) == 'e') {
            std::size_t p = pos_ + 1;
            if (at(p) == '+' || at(p) == '-') {
                ++p;
            }
            if (!is_digit(at(p))) {
                throw db2lite_msg::invalid_numeric_literal(sql_.substr(start, p - start));
            }
            while (is_digit(at(p))) {
                ++p;
            }
            pos_ = p;
            token.kind = db2lite_token_kind::floating;
        }
        // LOB lengths are written 1M, 64K, 2G: the letter is a token of its own.
        const unsigned char suffix = at(pos_);
        const bool length_unit = token.kind == db2lite_token_kind::integer &&
                                 (suffix == 'K' || suffix == 'k' || suffix == 'M' ||
                                  suffix == 'm' || suffix == 'G' || suffix == 'g') &&
                                 !is_name_part(at(pos_ + 1));
        if (is_name_start(at(pos_)) && !length_unit) {
            std::size_t end = pos_;
            while (is_name_part(at(end))) {
                ++end;
            }
            throw db2lite_msg::invalid_numeric_literal(sql_.substr(start, end - start));
        }
        token.text = std::string(sql_.substr(start, pos_ - start));
    }

    std::string_view sql_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<db2lite_token> db2lite_tokenize(std::string_view sql) {
    return lexer(sql).run();
}

std::string db2lite_token_display(const db2lite_token& token, std::string_view sql) {
    if (token.is_end()) {
        return "END-OF-STATEMENT";
    }
    return std::string(sql.substr(token.offset, token.length));
}
