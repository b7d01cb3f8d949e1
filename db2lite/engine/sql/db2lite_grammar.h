// The recursive-descent parser behind db2lite_parse: one class, its rules defined by
// statement family in db2lite_parser.cpp (token access, names, expressions, the statement
// dispatch), db2lite_parser_columns.cpp (data types, column definitions),
// db2lite_parser_ddl.cpp and db2lite_parser_dml.cpp. Only the parser's files include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/db2lite_ast.h"
#include "engine/sql/db2lite_lexer.h"

class db2lite_grammar {
  public:
    db2lite_grammar(std::string_view sql, const std::vector<db2lite_token>& tokens)
        : sql_(sql), tokens_(tokens) {}

    // The statement the tokens spell.
    db2lite_ast statement();

  private:
    // Token access, inline: every rule calls it.
    const db2lite_token& peek(std::size_t ahead = 0) const {
        const std::size_t at = pos_ + ahead;
        return at < tokens_.size() ? tokens_[at] : tokens_.back();
    }

    const db2lite_token& next() {
        const db2lite_token& t = peek();
        if (pos_ + 1 < tokens_.size()) {
            ++pos_;
        }
        return t;
    }

    bool accept_word(std::string_view word) {
        if (peek().is_word(word)) {
            next();
            return true;
        }
        return false;
    }

    bool accept_symbol(std::string_view symbol) {
        if (peek().is_symbol(symbol)) {
            next();
            return true;
        }
        return false;
    }

    // ---- the common rules (db2lite_parser.cpp)

    void expect_word(std::string_view word);
    void expect_symbol(std::string_view symbol);
    void expect_end();
    [[noreturn]] void unexpected(std::string_view expected) const;
    [[noreturn]] void not_supported(std::string_view what) const;
    void check_no_semicolon() const;
    std::string name();
    db2lite_object_name object_name();
    std::vector<std::string> name_list();
    std::int64_t integer_value();
    // Skips one expression: up to a comma or closing parenthesis at its own depth, or one
    // of the stop words there.
    db2lite_token_range expression(std::initializer_list<std::string_view> stop_words = {});

    // ---- data types and column definitions (db2lite_parser_columns.cpp)

    std::int64_t lob_length(std::int64_t default_length);
    std::int64_t optional_length(std::int64_t default_length);
    std::int64_t required_length();
    void for_bit_data(db2lite_type& type);
    db2lite_type data_type();
    bool literal_start(const db2lite_token& t) const;
    db2lite_default_clause default_value();
    static db2lite_default_clause::kind_t special_default(const std::string& which);
    db2lite_identity_options identity_options();
    // GENERATED already read.
    db2lite_identity_kind generation();
    db2lite_key_clause key_after_constraint_name(std::string constraint_name, std::size_t token,
                                                 bool column_level);
    void column_definition(db2lite_create_table& create);

    // ---- CREATE, ALTER, DROP, SET SCHEMA (db2lite_parser_ddl.cpp)

    db2lite_ast create();
    db2lite_ast create_table();
    void table_options();
    db2lite_ast create_index(bool unique);
    void column_alterations(db2lite_alter_table& alter, const std::string& column);
    db2lite_ast alter_table();
    db2lite_ast drop();
    db2lite_ast comment();
    db2lite_ast set_schema();

    // ---- GRANT and REVOKE (db2lite_parser_grant.cpp)

    db2lite_ast grant(bool revoke);
    std::string privilege(bool& on_schema_only);
    db2lite_grantee grantee();

    // ---- INSERT, UPDATE, DELETE (db2lite_parser_dml.cpp)

    db2lite_ast insert();
    std::string correlation_name();
    db2lite_ast update();
    db2lite_ast delete_();

    std::string_view sql_;
    const std::vector<db2lite_token>& tokens_;
    std::size_t pos_ = 0;
};
