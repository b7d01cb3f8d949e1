// Parsing CREATE TABLE, CREATE INDEX, CREATE SCHEMA, ALTER TABLE, DROP, COMMENT ON and SET
// SCHEMA.
#include "engine/errors/db2lite_messages.h"
#include "engine/sql/db2lite_grammar.h"

namespace {

using tk = db2lite_token_kind;

}  // namespace

db2lite_ast db2lite_grammar::create() {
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
        peek().is_word("TRIGGER") || peek().is_word("PROCEDURE") || peek().is_word("FUNCTION")) {
        not_supported("CREATE " + peek().text);
    }
    unexpected("TABLE");
}

db2lite_ast db2lite_grammar::create_table() {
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
            create.keys.push_back(key_after_constraint_name(std::move(constraint), token, false));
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

void db2lite_grammar::table_options() {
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

db2lite_ast db2lite_grammar::create_index(bool unique) {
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

void db2lite_grammar::column_alterations(db2lite_alter_table& alter, const std::string& column) {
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

db2lite_ast db2lite_grammar::alter_table() {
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

db2lite_ast db2lite_grammar::drop() {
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

db2lite_ast db2lite_grammar::comment() {
    expect_word("ON");
    if (!accept_word("TABLE")) {
        // COMMENT ON COLUMN, INDEX, SCHEMA and the multiple-column form are DB2's too.
        if (peek().is_word("COLUMN") || peek().is_word("INDEX") || peek().is_word("SCHEMA")) {
            not_supported("COMMENT ON " + peek().text);
        }
        unexpected("TABLE");
    }
    db2lite_comment comment;
    comment.table = object_name();
    expect_word("IS");
    const db2lite_token& text = peek();
    if (text.kind != tk::string) {
        unexpected("<string>");
    }
    next();
    // A remark holds at most 254 bytes.
    if (text.text.size() > 254) {
        std::size_t cut = 40;
        while ((static_cast<unsigned char>(text.text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        throw db2lite_msg::string_constant_too_long(text.text.substr(0, cut));
    }
    comment.text = text.text;
    expect_end();
    return comment;
}

db2lite_ast db2lite_grammar::set_schema() {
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
