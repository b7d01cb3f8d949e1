// Parsing INSERT, UPDATE and DELETE.
#include "engine/errors/db2lite_messages.h"
#include "engine/sql/db2lite_grammar.h"

db2lite_ast db2lite_grammar::insert() {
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

std::string db2lite_grammar::correlation_name() {
    if (accept_word("AS")) {
        return name();
    }
    if (peek().is_name() && !peek().is_word("SET") && !peek().is_word("WHERE")) {
        return name();
    }
    return {};
}

db2lite_ast db2lite_grammar::update() {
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

db2lite_ast db2lite_grammar::delete_() {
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
