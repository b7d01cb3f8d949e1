// The parser's output: statements as data, their expressions left as token ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/catalog/db2lite_catalog_types.h"
#include "engine/values/db2lite_types.h"

// Statements as the parser hands them to the executors. Expressions stay token ranges
// [begin, end) of the statement's tokens: the rewriter turns them into SQLite text.

struct db2lite_token_range {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool empty() const { return begin >= end; }
};

struct db2lite_object_name {
    std::string schema;  // empty: the current schema
    std::string name;
    std::size_t token = 0;  // where the name starts, for messages
};

struct db2lite_identity_options {
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> increment;
    std::optional<std::int64_t> minimum;
    std::optional<std::int64_t> maximum;
    std::optional<bool> cycle;
};

struct db2lite_default_clause {
    enum class kind_t : std::uint8_t {
        none,
        implicit,  // DEFAULT with no value: the type's own default
        literal,
        null,
        current_date,
        current_time,
        current_timestamp,
        user,
    } kind = kind_t::none;
    db2lite_token_range literal;  // sign and constant, for `literal`
};

struct db2lite_key_clause {
    std::string constraint_name;
    bool primary = false;
    std::vector<std::string> columns;
    std::size_t token = 0;
};

struct db2lite_column_clause {
    std::string name;
    db2lite_type type;
    bool not_null = false;
    db2lite_default_clause default_clause;
    db2lite_identity_kind identity = db2lite_identity_kind::none;
    db2lite_identity_options identity_options;
    std::size_t token = 0;
};

struct db2lite_create_table {
    db2lite_object_name table;
    std::vector<db2lite_column_clause> columns;
    std::vector<db2lite_key_clause> keys;  // column and table constraints, in order
};

struct db2lite_create_index {
    db2lite_object_name index;
    db2lite_object_name table;
    bool unique = false;
    std::vector<std::pair<std::string, bool>> columns;  // name, descending
    bool exclude_null_keys = false;
};

struct db2lite_create_schema {
    std::string schema;
    std::string authorization;
};

struct db2lite_alter_action {
    enum class kind_t : std::uint8_t {
        add_key,
        drop_identity,
        set_generation,  // SET GENERATED ALWAYS | BY DEFAULT, without AS IDENTITY
        set_identity,    // SET GENERATED ... AS IDENTITY [(options)]
        restart,
        set_options,  // SET INCREMENT BY, SET MINVALUE...
        drop_primary_key,
        drop_constraint,
    } kind = kind_t::add_key;
    std::string column;
    db2lite_key_clause key;
    db2lite_identity_kind identity = db2lite_identity_kind::none;
    db2lite_identity_options options;
    std::optional<std::int64_t> restart_value;
};

struct db2lite_alter_table {
    db2lite_object_name table;
    std::vector<db2lite_alter_action> actions;
};

struct db2lite_drop {
    enum class kind_t : std::uint8_t { table, index, schema, view } kind = kind_t::table;
    db2lite_object_name name;
};

// COMMENT ON TABLE name IS 'text': the table's SYSCAT.TABLES.REMARKS.
struct db2lite_comment {
    db2lite_object_name table;
    std::string text;
};

// A user or PUBLIC, as GRANT and REVOKE name them.
struct db2lite_grantee {
    std::string name;
    char type = 'U';  // 'U' a user, 'G' the group PUBLIC
};

// GRANT and REVOKE of table privileges (ON [TABLE] name) or schema privileges (ON SCHEMA).
struct db2lite_grant {
    bool revoke = false;
    bool on_schema = false;
    db2lite_object_name object;  // the table, or the schema in `name`
    // The SYSCAT.TABAUTH or SCHEMAAUTH columns named ("selectauth"...); ALL: every table
    // privilege but CONTROL.
    std::vector<std::string> privileges;
    bool all = false;
    std::vector<db2lite_grantee> grantees;
    bool with_grant_option = false;
};

struct db2lite_set_schema {
    std::string schema;
};

struct db2lite_insert {
    db2lite_object_name table;
    std::vector<std::string> columns;  // empty: every column, in order
    std::vector<std::size_t> column_tokens;
    // VALUES rows (each a list of expressions) or a query.
    std::vector<std::vector<db2lite_token_range>> rows;
    db2lite_token_range query;
};

struct db2lite_update {
    db2lite_object_name table;
    std::string correlation;
    std::vector<std::pair<std::string, db2lite_token_range>> assignments;
    std::vector<std::size_t> assignment_tokens;
    db2lite_token_range where;
};

struct db2lite_delete {
    db2lite_object_name table;
    std::string correlation;
    db2lite_token_range where;
};

struct db2lite_query {
    db2lite_token_range range;
};

struct db2lite_transaction {
    bool commit = true;
};

using db2lite_ast = std::variant<db2lite_query, db2lite_insert, db2lite_update, db2lite_delete,
                                 db2lite_create_table, db2lite_create_index, db2lite_create_schema,
                                 db2lite_alter_table, db2lite_drop, db2lite_comment,
                                 db2lite_set_schema, db2lite_transaction, db2lite_grant>;
