// GRANT and REVOKE of table and schema privileges, in DB2's syntax:
//   GRANT {ALL [PRIVILEGES] | privilege, ...} ON [TABLE] name TO grantee, ... [WITH GRANT OPTION]
//   GRANT {ALTERIN | CREATEIN | DROPIN}, ... ON SCHEMA name TO grantee, ... [WITH GRANT OPTION]
//   REVOKE ... FROM grantee, ... [BY ALL]
// with grantee: [USER] name | PUBLIC.
#include "engine/errors/db2lite_messages.h"
#include "engine/sql/db2lite_grammar.h"

namespace {

struct privilege_word {
    const char* word;
    const char* column;
    bool schema;
};

constexpr privilege_word privilege_words[] = {
    {"ALTER", "alterauth", false},    {"CONTROL", "controlauth", false},
    {"DELETE", "deleteauth", false},  {"INDEX", "indexauth", false},
    {"INSERT", "insertauth", false},  {"REFERENCES", "refauth", false},
    {"SELECT", "selectauth", false},  {"UPDATE", "updateauth", false},
    {"ALTERIN", "alterinauth", true}, {"CREATEIN", "createinauth", true},
    {"DROPIN", "dropinauth", true},
};

}  // namespace

std::string db2lite_grammar::privilege(bool& on_schema_only) {
    for (const privilege_word& p : privilege_words) {
        if (accept_word(p.word)) {
            if (peek().is_symbol("(")) {
                not_supported("privileges on single columns");
            }
            on_schema_only = p.schema;
            return p.column;
        }
    }
    unexpected("SELECT");
}

db2lite_grantee db2lite_grammar::grantee() {
    if (peek().is_word("GROUP") || peek().is_word("ROLE")) {
        not_supported("GRANT and REVOKE to groups and roles");
    }
    accept_word("USER");
    db2lite_grantee g;
    if (accept_word("PUBLIC")) {
        g.name = "PUBLIC";
        g.type = 'G';
        return g;
    }
    g.name = name();
    return g;
}

db2lite_ast db2lite_grammar::grant(bool revoke) {
    db2lite_grant g;
    g.revoke = revoke;
    bool schema_privileges = false;
    bool table_privileges = false;
    if (accept_word("ALL")) {
        accept_word("PRIVILEGES");
        g.all = true;
        table_privileges = true;
    } else {
        do {
            bool on_schema_only = false;
            g.privileges.push_back(privilege(on_schema_only));
            (on_schema_only ? schema_privileges : table_privileges) = true;
        } while (accept_symbol(","));
    }
    expect_word("ON");
    if (accept_word("SCHEMA")) {
        if (table_privileges) {
            unexpected("TABLE");
        }
        g.on_schema = true;
        g.object.token = pos_;
        g.object.name = name();
    } else {
        if (schema_privileges) {
            unexpected("SCHEMA");
        }
        accept_word("TABLE");
        g.object = object_name();
    }
    expect_word(revoke ? "FROM" : "TO");
    do {
        g.grantees.push_back(grantee());
    } while (accept_symbol(","));
    if (!revoke && accept_word("WITH")) {
        expect_word("GRANT");
        expect_word("OPTION");
        g.with_grant_option = true;
    }
    if (revoke && accept_word("BY")) {
        // DB2 takes the privilege whoever granted it, with or without BY ALL.
        expect_word("ALL");
    }
    expect_end();
    return g;
}
