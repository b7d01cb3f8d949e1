#include "engine/sql/db2lite_parser.h"

#include <charconv>

#include "engine/errors/db2lite_messages.h"

namespace {

using tk = db2lite_token_kind;

class parser {
  public:
    parser(std::string_view sql, const std::vector<db2lite_token>& tokens)
        : sql_(sql), tokens_(tokens) {}

    db2lite_ast statement() {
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
        if (accept_word("SET")) {
            return set_schema();
        }
        if (accept_word("COMMIT") || accept_word("ROLLBACK")) {
            const bool commit = tokens_[pos_ - 1].is_word("COMMIT");
            accept_word("WORK");
            expect_end();
            return db2lite_transaction{commit};
        }
        unexpected("SELECT");
    }

  private:
    // ---- token access ---------------------------------------------------------------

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
    void expect_word(std::string_view word) {
        if (!accept_word(word)) {
            unexpected(word);
        }
    }
    void expect_symbol(std::string_view symbol) {
        if (!accept_symbol(symbol)) {
            unexpected(symbol);
        }
    }
    void expect_end() {
        if (!peek().is_end()) {
            unexpected("END-OF-STATEMENT");
        }
    }

    [[noreturn]] void unexpected(std::string_view expected) const {
        const db2lite_token& t = peek();
        std::string following;
        if (pos_ > 0) {
            const db2lite_token& before = tokens_[pos_ - 1];
            following = std::string(sql_.substr(before.offset, before.length));
        }
        throw db2lite_msg::syntax_error(db2lite_token_display(t, sql_), following, expected);
    }

    [[noreturn]] void not_supported(std::string_view what) const {
        throw db2lite_msg::not_supported(what);
    }

    void check_no_semicolon() const {
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            if (tokens_[i].is_symbol(";")) {
                std::string following;
                if (i > 0) {
                    following =
                        std::string(sql_.substr(tokens_[i - 1].offset, tokens_[i - 1].length));
                }
                throw db2lite_msg::syntax_error(";", following, "END-OF-STATEMENT");
            }
        }
    }

    std::string name() {
        const db2lite_token& t = peek();
        if (!t.is_name()) {
            unexpected("<identifier>");
        }
        next();
        return t.text;
    }

    db2lite_object_name object_name() {
        db2lite_object_name out;
        out.token = pos_;
        out.name = name();
        if (accept_symbol(".")) {
            out.schema = std::move(out.name);
            out.name = name();
        }
        return out;
    }

    std::vector<std::string> name_list() {
        std::vector<std::string> out;
        expect_symbol("(");
        do {
            out.push_back(name());
        } while (accept_symbol(","));
        expect_symbol(")");
        return out;
    }

    std::int64_t integer_value() {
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
    db2lite_token_range expression(std::initializer_list<std::string_view> stop_words = {}) {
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

    // ---- types --------------------------------------------------------------------------

    std::int64_t lob_length(std::int64_t default_length) {
        if (!accept_symbol("(")) {
            return default_length;
        }
        std::int64_t length = integer_value();
        if (accept_word("K")) {
            length *= 1024;
        } else if (accept_word("M")) {
            length *= 1024 * 1024;
        } else if (accept_word("G")) {
            length *= 1024 * 1024 * 1024;
        }
        expect_symbol(")");
        return length;
    }

    std::int64_t optional_length(std::int64_t default_length) {
        if (!accept_symbol("(")) {
            return default_length;
        }
        const std::int64_t length = integer_value();
        if (accept_word("OCTETS") || accept_word("CODEUNITS16") || accept_word("CODEUNITS32")) {
            not_supported("string units");
        }
        expect_symbol(")");
        return length;
    }

    std::int64_t required_length() {
        if (!peek().is_symbol("(")) {
            unexpected("(");
        }
        return optional_length(0);
    }

    void for_bit_data(db2lite_type& type) {
        if (accept_word("FOR")) {
            if (accept_word("BIT")) {
                expect_word("DATA");
                type.for_bit_data = true;
            } else if (accept_word("SBCS") || accept_word("MIXED")) {
                expect_word("DATA");
            } else {
                unexpected("BIT");
            }
        }
    }

    db2lite_type data_type() {
        using k = db2lite_kind;
        db2lite_type t;
        const db2lite_token& word = peek();
        if (word.kind != tk::word) {
            unexpected("<data-type>");
        }
        next();
        const std::string& w = word.text;
        if (w == "SMALLINT") {
            t.kind = k::smallint;
        } else if (w == "INTEGER" || w == "INT") {
            t.kind = k::integer;
        } else if (w == "BIGINT") {
            t.kind = k::bigint;
        } else if (w == "REAL") {
            t.kind = k::real;
        } else if (w == "DOUBLE") {
            accept_word("PRECISION");
            t.kind = k::double_precision;
        } else if (w == "FLOAT") {
            const std::int64_t bits = optional_length(53);
            if (bits < 1 || bits > 53) {
                throw db2lite_msg::invalid_length_attribute("FLOAT(" + std::to_string(bits) + ")");
            }
            t.kind = bits <= 24 ? k::real : k::double_precision;
        } else if (w == "DECIMAL" || w == "DEC" || w == "NUMERIC" || w == "NUM") {
            t.kind = k::decimal;
            t.length = 5;
            if (accept_symbol("(")) {
                t.length = integer_value();
                if (accept_symbol(",")) {
                    t.scale = static_cast<std::int32_t>(integer_value());
                }
                expect_symbol(")");
            }
        } else if (w == "DECFLOAT") {
            t.kind = k::decfloat;
            t.length = optional_length(34);
        } else if (w == "CHARACTER" || w == "CHAR") {
            if (accept_word("VARYING")) {
                t.kind = k::varchar;
                t.length = required_length();
            } else if (accept_word("LARGE")) {
                expect_word("OBJECT");
                t.kind = k::clob;
                t.length = lob_length(db2lite_types::default_lob_length);
                return t;
            } else {
                t.kind = k::character;
                t.length = optional_length(1);
            }
            for_bit_data(t);
        } else if (w == "VARCHAR") {
            t.kind = k::varchar;
            t.length = required_length();
            for_bit_data(t);
        } else if (w == "GRAPHIC") {
            t.kind = k::graphic;
            t.length = optional_length(1);
        } else if (w == "VARGRAPHIC") {
            t.kind = k::vargraphic;
            t.length = required_length();
        } else if (w == "CLOB") {
            t.kind = k::clob;
            t.length = lob_length(db2lite_types::default_lob_length);
        } else if (w == "DBCLOB") {
            t.kind = k::dbclob;
            t.length = lob_length(db2lite_types::default_lob_length);
        } else if (w == "BLOB") {
            t.kind = k::blob;
            t.length = lob_length(db2lite_types::default_lob_length);
        } else if (w == "BINARY") {
            if (accept_word("LARGE")) {
                expect_word("OBJECT");
                t.kind = k::blob;
                t.length = lob_length(db2lite_types::default_lob_length);
            } else if (accept_word("VARYING")) {
                t.kind = k::varbinary;
                t.length = required_length();
            } else {
                t.kind = k::binary;
                t.length = optional_length(1);
            }
        } else if (w == "VARBINARY") {
            t.kind = k::varbinary;
            t.length = required_length();
        } else if (w == "DATE") {
            t.kind = k::date;
        } else if (w == "TIME") {
            t.kind = k::time;
        } else if (w == "TIMESTAMP") {
            t.kind = k::timestamp;
            t.scale = static_cast<std::int32_t>(optional_length(6));
        } else if (w == "XML") {
            t.kind = k::xml;
        } else if (w == "BOOLEAN") {
            t.kind = k::boolean;
        } else if (w == "LONG") {
            not_supported("LONG data types");
        } else {
            --pos_;
            unexpected("<data-type>");
        }
        db2lite_types::check_limits(t);
        return t;
    }

    // ---- column definitions -------------------------------------------------------------

    bool literal_start(const db2lite_token& t) const {
        return t.kind == tk::string || t.kind == tk::hex_string || t.kind == tk::integer ||
               t.kind == tk::decimal || t.kind == tk::floating || t.is_symbol("-") ||
               t.is_symbol("+");
    }

    db2lite_default_clause default_value() {
        db2lite_default_clause d;
        const db2lite_token& t = peek();
        if (literal_start(t)) {
            d.kind = db2lite_default_clause::kind_t::literal;
            d.literal.begin = pos_;
            if (t.is_symbol("-") || t.is_symbol("+")) {
                next();
                const db2lite_token& number = peek();
                if (number.kind != tk::integer && number.kind != tk::decimal &&
                    number.kind != tk::floating) {
                    unexpected("<numeric-constant>");
                }
            }
            next();
            d.literal.end = pos_;
        } else if (accept_word("NULL")) {
            d.kind = db2lite_default_clause::kind_t::null;
        } else if (peek().is_word("CURRENT") &&
                   (peek(1).is_word("DATE") || peek(1).is_word("TIME") ||
                    peek(1).is_word("TIMESTAMP") || peek(1).is_word("USER"))) {
            next();
            const std::string which = next().text;
            d.kind = special_default(which);
        } else if (accept_word("CURRENT_DATE")) {
            d.kind = db2lite_default_clause::kind_t::current_date;
        } else if (accept_word("CURRENT_TIME")) {
            d.kind = db2lite_default_clause::kind_t::current_time;
        } else if (accept_word("CURRENT_TIMESTAMP")) {
            d.kind = db2lite_default_clause::kind_t::current_timestamp;
        } else if (accept_word("USER") || accept_word("SESSION_USER") ||
                   accept_word("CURRENT_USER")) {
            d.kind = db2lite_default_clause::kind_t::user;
        } else {
            d.kind = db2lite_default_clause::kind_t::implicit;
        }
        return d;
    }

    static db2lite_default_clause::kind_t special_default(const std::string& which) {
        if (which == "DATE") {
            return db2lite_default_clause::kind_t::current_date;
        }
        if (which == "TIME") {
            return db2lite_default_clause::kind_t::current_time;
        }
        if (which == "TIMESTAMP") {
            return db2lite_default_clause::kind_t::current_timestamp;
        }
        return db2lite_default_clause::kind_t::user;
    }

    db2lite_identity_options identity_options() {
        db2lite_identity_options o;
        if (!accept_symbol("(")) {
            return o;
        }
        bool first = true;
        while (!accept_symbol(")")) {
            if (!first) {
                accept_symbol(",");
            }
            first = false;
            if (accept_word("START")) {
                expect_word("WITH");
                o.start = integer_value();
            } else if (accept_word("INCREMENT")) {
                expect_word("BY");
                o.increment = integer_value();
            } else if (accept_word("MINVALUE")) {
                o.minimum = integer_value();
            } else if (accept_word("MAXVALUE")) {
                o.maximum = integer_value();
            } else if (accept_word("CYCLE")) {
                o.cycle = true;
            } else if (accept_word("CACHE")) {
                integer_value();
            } else if (accept_word("ORDER")) {
            } else if (accept_word("NO")) {
                if (accept_word("MINVALUE") || accept_word("MAXVALUE") || accept_word("CACHE") ||
                    accept_word("ORDER")) {
                } else if (accept_word("CYCLE")) {
                    o.cycle = false;
                } else {
                    unexpected("MINVALUE");
                }
            } else {
                unexpected("START");
            }
        }
        return o;
    }

    // GENERATED already read.
    db2lite_identity_kind generation() {
        if (accept_word("ALWAYS")) {
            return db2lite_identity_kind::always;
        }
        if (accept_word("BY")) {
            expect_word("DEFAULT");
            return db2lite_identity_kind::by_default;
        }
        unexpected("ALWAYS");
    }

    db2lite_key_clause key_after_constraint_name(std::string constraint_name, std::size_t token,
                                                 bool column_level) {
        db2lite_key_clause key;
        key.constraint_name = std::move(constraint_name);
        key.token = token;
        if (accept_word("PRIMARY")) {
            expect_word("KEY");
            key.primary = true;
        } else if (accept_word("UNIQUE")) {
        } else if (peek().is_word("FOREIGN") || peek().is_word("REFERENCES")) {
            not_supported("referential constraints");
        } else if (peek().is_word("CHECK")) {
            not_supported("check constraints");
        } else {
            unexpected("PRIMARY");
        }
        if (!column_level) {
            key.columns = name_list();
        }
        return key;
    }

    void column_definition(db2lite_create_table& create) {
        db2lite_column_clause column;
        column.token = pos_;
        column.name = name();
        column.type = data_type();
        while (true) {
            const db2lite_token& t = peek();
            if (t.is_symbol(",") || t.is_symbol(")") || t.is_end()) {
                break;
            }
            if (accept_word("NOT")) {
                if (accept_word("NULL")) {
                    column.not_null = true;
                } else if (accept_word("LOGGED") || accept_word("COMPACT")) {
                } else {
                    unexpected("NULL");
                }
            } else if (accept_word("WITH")) {
                expect_word("DEFAULT");
                column.default_clause = default_value();
            } else if (accept_word("DEFAULT")) {
                column.default_clause = default_value();
            } else if (accept_word("GENERATED")) {
                column.identity = generation();
                expect_word("AS");
                if (peek().is_symbol("(")) {
                    not_supported("generated expression columns");
                }
                expect_word("IDENTITY");
                column.identity_options = identity_options();
            } else if (accept_word("CONSTRAINT")) {
                const std::size_t token = pos_;
                std::string constraint = name();
                auto key = key_after_constraint_name(std::move(constraint), token, true);
                key.columns.push_back(column.name);
                create.keys.push_back(std::move(key));
            } else if (peek().is_word("PRIMARY") || peek().is_word("UNIQUE") ||
                       peek().is_word("REFERENCES") || peek().is_word("CHECK")) {
                auto key = key_after_constraint_name("", pos_, true);
                key.columns.push_back(column.name);
                create.keys.push_back(std::move(key));
            } else if (accept_word("LOGGED") || accept_word("COMPACT")) {
            } else if (accept_word("INLINE")) {
                expect_word("LENGTH");
                integer_value();
            } else {
                unexpected("NOT");
            }
        }
        create.columns.push_back(std::move(column));
    }

    // ---- statements -----------------------------------------------------------------------

    db2lite_ast create() {
        if (accept_word("TABLE")) {
            return create_table();
        }
        if (accept_word("UNIQUE")) {
            expect_word("INDEX");
            return create_index(true);
        }
        if (accept_word("INDEX")) {
            return create_index(false);
        }
        if (accept_word("SCHEMA")) {
            db2lite_create_schema create;
            create.schema = name();
            if (accept_word("AUTHORIZATION")) {
                create.authorization = name();
            }
            expect_end();
            return create;
        }
        if (peek().is_word("VIEW") || peek().is_word("ALIAS") || peek().is_word("SEQUENCE") ||
            peek().is_word("TRIGGER") || peek().is_word("PROCEDURE") ||
            peek().is_word("FUNCTION")) {
            not_supported("CREATE " + peek().text);
        }
        unexpected("TABLE");
    }

    db2lite_ast create_table() {
        db2lite_create_table create;
        create.table = object_name();
        if (peek().is_word("LIKE") || peek().is_word("AS")) {
            not_supported("CREATE TABLE " + peek().text);
        }
        expect_symbol("(");
        do {
            if (peek().is_word("CONSTRAINT")) {
                next();
                const std::size_t token = pos_;
                std::string constraint = name();
                create.keys.push_back(
                    key_after_constraint_name(std::move(constraint), token, false));
            } else if ((peek().is_word("PRIMARY") && peek(1).is_word("KEY")) ||
                       (peek().is_word("UNIQUE") && peek(1).is_symbol("(")) ||
                       (peek().is_word("FOREIGN") && peek(1).is_word("KEY")) ||
                       (peek().is_word("CHECK") && peek(1).is_symbol("("))) {
                create.keys.push_back(key_after_constraint_name("", pos_, false));
            } else {
                column_definition(create);
            }
        } while (accept_symbol(","));
        expect_symbol(")");
        table_options();
        expect_end();
        return create;
    }

    void table_options() {
        while (!peek().is_end()) {
            if (accept_word("IN")) {
                name();
            } else if (accept_word("INDEX") || accept_word("LONG")) {
                expect_word("IN");
                name();
            } else if (accept_word("ORGANIZE")) {
                expect_word("BY");
                if (!accept_word("ROW") && !accept_word("COLUMN")) {
                    unexpected("ROW");
                }
            } else if (accept_word("COMPRESS")) {
                if (!accept_word("YES") && !accept_word("NO")) {
                    unexpected("YES");
                }
            } else if (accept_word("CCSID")) {
                if (!accept_word("UNICODE") && !accept_word("ASCII")) {
                    unexpected("UNICODE");
                }
            } else {
                unexpected("END-OF-STATEMENT");
            }
        }
    }

    db2lite_ast create_index(bool unique) {
        db2lite_create_index create;
        create.unique = unique;
        create.index = object_name();
        expect_word("ON");
        create.table = object_name();
        expect_symbol("(");
        do {
            std::string column = name();
            bool descending = false;
            if (accept_word("DESC")) {
                descending = true;
            } else if (!accept_word("ASC")) {
                if (peek().is_word("RANDOM")) {
                    not_supported("RANDOM index keys");
                }
            }
            create.columns.emplace_back(std::move(column), descending);
        } while (accept_symbol(","));
        expect_symbol(")");
        while (!peek().is_end()) {
            if (accept_word("INCLUDE")) {
                if (accept_word("NULL")) {
                    expect_word("KEYS");
                    create.exclude_null_keys = false;
                } else {
                    name_list();
                }
            } else if (accept_word("EXCLUDE")) {
                expect_word("NULL");
                expect_word("KEYS");
                create.exclude_null_keys = true;
            } else if (accept_word("CLUSTER")) {
            } else if (accept_word("ALLOW") || accept_word("DISALLOW")) {
                expect_word("REVERSE");
                expect_word("SCANS");
            } else if (accept_word("PCTFREE") || accept_word("MINPCTUSED")) {
                integer_value();
            } else {
                unexpected("END-OF-STATEMENT");
            }
        }
        return create;
    }

    void column_alterations(db2lite_alter_table& alter, const std::string& column) {
        bool any = false;
        while (true) {
            db2lite_alter_action action;
            action.column = column;
            if (peek().is_word("DROP") && peek(1).is_word("IDENTITY")) {
                next();
                next();
                action.kind = db2lite_alter_action::kind_t::drop_identity;
            } else if (peek().is_word("DROP") &&
                       (peek(1).is_word("DEFAULT") || peek(1).is_word("NOT") ||
                        peek(1).is_word("EXPRESSION") || peek(1).is_word("COLUMN"))) {
                not_supported("ALTER COLUMN DROP " + peek(1).text);
            } else if (accept_word("RESTART")) {
                action.kind = db2lite_alter_action::kind_t::restart;
                if (accept_word("WITH")) {
                    action.restart_value = integer_value();
                }
            } else if (accept_word("SET")) {
                if (accept_word("GENERATED")) {
                    action.identity = generation();
                    if (accept_word("AS")) {
                        if (peek().is_symbol("(")) {
                            not_supported("generated expression columns");
                        }
                        expect_word("IDENTITY");
                        action.kind = db2lite_alter_action::kind_t::set_identity;
                        action.options = identity_options();
                    } else {
                        action.kind = db2lite_alter_action::kind_t::set_generation;
                    }
                } else if (accept_word("INCREMENT")) {
                    expect_word("BY");
                    action.kind = db2lite_alter_action::kind_t::set_options;
                    action.options.increment = integer_value();
                } else if (accept_word("MINVALUE")) {
                    action.kind = db2lite_alter_action::kind_t::set_options;
                    action.options.minimum = integer_value();
                } else if (accept_word("MAXVALUE")) {
                    action.kind = db2lite_alter_action::kind_t::set_options;
                    action.options.maximum = integer_value();
                } else if (accept_word("CYCLE")) {
                    action.kind = db2lite_alter_action::kind_t::set_options;
                    action.options.cycle = true;
                } else if (accept_word("CACHE")) {
                    action.kind = db2lite_alter_action::kind_t::set_options;
                    integer_value();
                } else if (accept_word("NO")) {
                    action.kind = db2lite_alter_action::kind_t::set_options;
                    if (accept_word("CYCLE")) {
                        action.options.cycle = false;
                    } else if (!accept_word("MINVALUE") && !accept_word("MAXVALUE") &&
                               !accept_word("CACHE") && !accept_word("ORDER")) {
                        unexpected("CYCLE");
                    }
                } else if (peek().is_word("DATA") || peek().is_word("NOT") ||
                           peek().is_word("DEFAULT") || peek().is_word("EXPRESSION")) {
                    not_supported("ALTER COLUMN SET " + peek().text);
                } else {
                    unexpected("GENERATED");
                }
            } else {
                break;
            }
            alter.actions.push_back(std::move(action));
            any = true;
        }
        if (!any) {
            unexpected("SET");
        }
    }

    db2lite_ast alter_table() {
        db2lite_alter_table alter;
        alter.table = object_name();
        while (!peek().is_end()) {
            if (accept_word("ADD")) {
                std::string constraint;
                std::size_t token = pos_;
                if (accept_word("CONSTRAINT")) {
                    token = pos_;
                    constraint = name();
                } else if (peek().is_word("COLUMN") ||
                           !(peek().is_word("PRIMARY") || peek().is_word("UNIQUE") ||
                             peek().is_word("FOREIGN") || peek().is_word("CHECK"))) {
                    not_supported("ALTER TABLE ADD COLUMN");
                }
                db2lite_alter_action action;
                action.kind = db2lite_alter_action::kind_t::add_key;
                action.key = key_after_constraint_name(std::move(constraint), token, false);
                alter.actions.push_back(std::move(action));
            } else if (accept_word("ALTER")) {
                accept_word("COLUMN");
                const std::string column = name();
                column_alterations(alter, column);
            } else if (accept_word("DROP")) {
                db2lite_alter_action action;
                if (accept_word("PRIMARY")) {
                    expect_word("KEY");
                    action.kind = db2lite_alter_action::kind_t::drop_primary_key;
                } else if (accept_word("CONSTRAINT") || accept_word("UNIQUE")) {
                    action.kind = db2lite_alter_action::kind_t::drop_constraint;
                    action.key.constraint_name = name();
                } else if (peek().is_word("COLUMN") || peek().is_word("FOREIGN") ||
                           peek().is_word("CHECK")) {
                    not_supported("ALTER TABLE DROP " + peek().text);
                } else {
                    unexpected("CONSTRAINT");
                }
                alter.actions.push_back(std::move(action));
            } else {
                unexpected(alter.actions.empty() ? "ADD" : "END-OF-STATEMENT");
            }
        }
        if (alter.actions.empty()) {
            unexpected("ADD");
        }
        return alter;
    }

    db2lite_ast drop() {
        db2lite_drop drop;
        if (accept_word("TABLE")) {
            drop.kind = db2lite_drop::kind_t::table;
            drop.name = object_name();
        } else if (accept_word("INDEX")) {
            drop.kind = db2lite_drop::kind_t::index;
            drop.name = object_name();
        } else if (accept_word("VIEW")) {
            drop.kind = db2lite_drop::kind_t::view;
            drop.name = object_name();
        } else if (accept_word("SCHEMA")) {
            drop.kind = db2lite_drop::kind_t::schema;
            drop.name.token = pos_;
            drop.name.name = name();
            expect_word("RESTRICT");
        } else {
            unexpected("TABLE");
        }
        expect_end();
        return drop;
    }

    db2lite_ast set_schema() {
        accept_word("CURRENT");
        if (!accept_word("SCHEMA") && !accept_word("SQLID")) {
            unexpected("SCHEMA");
        }
        accept_symbol("=");
        db2lite_set_schema set;
        const db2lite_token& t = peek();
        if (t.kind == tk::string) {
            next();
            set.schema = t.text;
        } else if (t.is_word("USER") || t.is_word("SESSION_USER") || t.is_word("CURRENT_USER") ||
                   t.is_word("SYSTEM_USER")) {
            next();
            set.schema.clear();  // the executor puts the session user here
        } else {
            set.schema = name();
            if (set.schema.empty()) {
                unexpected("<identifier>");
            }
        }
        expect_end();
        return set;
    }

    db2lite_ast insert() {
        expect_word("INTO");
        db2lite_insert insert;
        insert.table = object_name();
        if (peek().is_symbol("(") &&
            !(peek(1).is_word("SELECT") || peek(1).is_word("WITH") || peek(1).is_word("VALUES"))) {
            next();
            do {
                insert.column_tokens.push_back(pos_);
                insert.columns.push_back(name());
            } while (accept_symbol(","));
            expect_symbol(")");
        }
        if (accept_word("VALUES")) {
            do {
                std::vector<db2lite_token_range> row;
                if (accept_symbol("(")) {
                    do {
                        row.push_back(expression());
                    } while (accept_symbol(","));
                    expect_symbol(")");
                } else {
                    row.push_back(expression());
                }
                insert.rows.push_back(std::move(row));
            } while (accept_symbol(","));
            expect_end();
        } else if (peek().is_word("SELECT") || peek().is_word("WITH") || peek().is_symbol("(")) {
            insert.query = {pos_, tokens_.size() - 1};
        } else {
            unexpected("VALUES");
        }
        return insert;
    }

    std::string correlation_name() {
        if (accept_word("AS")) {
            return name();
        }
        if (peek().is_name() && !peek().is_word("SET") && !peek().is_word("WHERE")) {
            return name();
        }
        return {};
    }

    db2lite_ast update() {
        db2lite_update update;
        update.table = object_name();
        update.correlation = correlation_name();
        expect_word("SET");
        do {
            if (peek().is_symbol("(")) {
                not_supported("row assignments");
            }
            update.assignment_tokens.push_back(pos_);
            std::string column = name();
            if (accept_symbol(".")) {
                column = name();  // correlation.column
            }
            expect_symbol("=");
            update.assignments.emplace_back(std::move(column), expression({"WHERE"}));
        } while (accept_symbol(","));
        if (accept_word("WHERE")) {
            update.where = {pos_, tokens_.size() - 1};
        } else {
            expect_end();
        }
        return update;
    }

    db2lite_ast delete_() {
        expect_word("FROM");
        db2lite_delete del;
        del.table = object_name();
        del.correlation = correlation_name();
        if (accept_word("WHERE")) {
            del.where = {pos_, tokens_.size() - 1};
        } else {
            expect_end();
        }
        return del;
    }

    std::string_view sql_;
    const std::vector<db2lite_token>& tokens_;
    std::size_t pos_ = 0;
};

}  // namespace

db2lite_ast db2lite_parse(std::string_view sql, const std::vector<db2lite_token>& tokens) {
    return parser(sql, tokens).statement();
}
