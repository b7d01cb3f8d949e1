// Parsing data types and column definitions: lengths, defaults, identity options, column
// constraints.
#include "engine/errors/db2lite_messages.h"
#include "engine/sql/db2lite_grammar.h"

namespace {

using tk = db2lite_token_kind;

}  // namespace

std::int64_t db2lite_grammar::lob_length(std::int64_t default_length) {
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

std::int64_t db2lite_grammar::optional_length(std::int64_t default_length) {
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

std::int64_t db2lite_grammar::required_length() {
    if (!peek().is_symbol("(")) {
        unexpected("(");
    }
    return optional_length(0);
}

void db2lite_grammar::for_bit_data(db2lite_type& type) {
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

db2lite_type db2lite_grammar::data_type() {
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

bool db2lite_grammar::literal_start(const db2lite_token& t) const {
    return t.kind == tk::string || t.kind == tk::hex_string || t.kind == tk::integer ||
           t.kind == tk::decimal || t.kind == tk::floating || t.is_symbol("-") || t.is_symbol("+");
}

db2lite_default_clause db2lite_grammar::default_value() {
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
    } else if (accept_word("USER") || accept_word("SESSION_USER") || accept_word("CURRENT_USER")) {
        d.kind = db2lite_default_clause::kind_t::user;
    } else {
        d.kind = db2lite_default_clause::kind_t::implicit;
    }
    return d;
}

db2lite_default_clause::kind_t db2lite_grammar::special_default(const std::string& which) {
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

db2lite_identity_options db2lite_grammar::identity_options() {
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
db2lite_identity_kind db2lite_grammar::generation() {
    if (accept_word("ALWAYS")) {
        return db2lite_identity_kind::always;
    }
    if (accept_word("BY")) {
        expect_word("DEFAULT");
        return db2lite_identity_kind::by_default;
    }
    unexpected("ALWAYS");
}

db2lite_key_clause db2lite_grammar::key_after_constraint_name(std::string constraint_name,
                                                              std::size_t token,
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

void db2lite_grammar::column_definition(db2lite_create_table& create) {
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
