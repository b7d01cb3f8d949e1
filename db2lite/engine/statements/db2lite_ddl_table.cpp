// CREATE TABLE: columns, defaults, identity, keys, and the SQLite table that stores it.
#include <algorithm>
#include <cstdlib>

#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_assign.h"
#include "engine/execution/db2lite_session.h"
#include "engine/statements/db2lite_authorization.h"
#include "engine/statements/db2lite_ddl.h"
#include "engine/storage/db2lite_sqlite.h"

namespace {

using tk = db2lite_token_kind;
using dk = db2lite_default_clause::kind_t;

// The smallest and largest values an identity column of this type can take.
std::pair<std::int64_t, std::int64_t> identity_range(const db2lite_type& type) {
    switch (type.kind) {
        case db2lite_kind::smallint:
            return {-32768, 32767};
        case db2lite_kind::integer:
            return {INT32_MIN, INT32_MAX};
        case db2lite_kind::decimal: {
            std::int64_t limit = 1;
            for (int i = 0; i < type.length && limit <= INT64_MAX / 10; ++i) {
                limit *= 10;
            }
            return {-(limit - 1), limit - 1};
        }
        default:
            return {INT64_MIN, INT64_MAX};
    }
}

void assign_literal(db2lite_ddl_context& ctx, const db2lite_table_def& table,
                    db2lite_column_def& column, db2lite_token_range range) {
    const auto& tokens = ctx.parsed.tokens;
    db2lite_source_value value;
    std::string number;
    const db2lite_token& first = tokens[range.begin];
    const db2lite_token& last = tokens[range.end - 1];
    if (first.kind == tk::string) {
        value.kind = db2lite_source_value::kind_t::text;
        value.data = first.text.data();
        value.size = first.text.size();
    } else if (first.kind == tk::hex_string) {
        value.kind = db2lite_source_value::kind_t::binary;
        value.data = first.text.data();
        value.size = first.text.size();
    } else {
        const bool negative = first.is_symbol("-");
        if (last.kind == tk::floating) {
            value.kind = db2lite_source_value::kind_t::real;
            value.real = std::strtod(last.text.c_str(), nullptr) * (negative ? -1 : 1);
        } else {
            number = (negative ? "-" : "") + last.text;
            value.kind = db2lite_source_value::kind_t::number_text;
            value.data = number.data();
            value.size = number.size();
        }
    }
    try {
        std::string scratch;
        db2lite_cell cell;
        db2lite_assign(table, column, value, scratch, cell);
        column.default_value = db2lite_owned_cell(cell);
    } catch (const db2lite_error&) {
        throw db2lite_msg::invalid_default(column.name, table.qualified_name(), 1);
    }
    column.default_kind = db2lite_default_kind::constant;
    column.default_text =
        ctx.parsed.sql.substr(first.offset, last.offset + last.length - first.offset);
}

void implicit_default(db2lite_column_def& column, const db2lite_table_def& table) {
    const db2lite_type& type = column.type;
    column.default_kind = db2lite_default_kind::constant;
    switch (type.kind) {
        case db2lite_kind::date:
            column.default_kind = db2lite_default_kind::current_date;
            column.default_text = "CURRENT DATE";
            return;
        case db2lite_kind::time:
            column.default_kind = db2lite_default_kind::current_time;
            column.default_text = "CURRENT TIME";
            return;
        case db2lite_kind::timestamp:
            column.default_kind = db2lite_default_kind::current_timestamp;
            column.default_text = "CURRENT TIMESTAMP";
            return;
        case db2lite_kind::xml:
            throw db2lite_msg::invalid_default(column.name, table.qualified_name(), 1);
        default:
            break;
    }
    if (db2lite_types::is_numeric(type) || type.kind == db2lite_kind::boolean) {
        db2lite_source_value zero;
        zero.kind = db2lite_source_value::kind_t::integer;
        std::string scratch;
        db2lite_cell cell;
        db2lite_assign(table, column, zero, scratch, cell);
        column.default_value = db2lite_owned_cell(cell);
        column.default_text = "0";
        return;
    }
    db2lite_source_value empty;
    empty.kind = db2lite_source_value::kind_t::text;
    empty.data = "";
    std::string scratch;
    db2lite_cell cell;
    db2lite_assign(table, column, empty, scratch, cell);
    column.default_value = db2lite_owned_cell(cell);
    column.default_text = db2lite_types::is_binary(type) ? "X''" : "''";
}

void resolve_default(db2lite_ddl_context& ctx, const db2lite_table_def& table,
                     db2lite_column_def& column, const db2lite_default_clause& clause) {
    const db2lite_kind kind = column.type.kind;
    auto requires_kind = [&](bool ok) {
        if (!ok) {
            throw db2lite_msg::invalid_default(column.name, table.qualified_name(), 1);
        }
    };
    switch (clause.kind) {
        case dk::none:
            return;
        case dk::implicit:
            implicit_default(column, table);
            return;
        case dk::literal:
            assign_literal(ctx, table, column, clause.literal);
            return;
        case dk::null:
            requires_kind(column.nullable);
            column.default_kind = db2lite_default_kind::constant;
            column.default_value = db2lite_owned_cell();
            column.default_text = "NULL";
            return;
        case dk::current_date:
            requires_kind(kind == db2lite_kind::date);
            column.default_kind = db2lite_default_kind::current_date;
            column.default_text = "CURRENT DATE";
            return;
        case dk::current_time:
            requires_kind(kind == db2lite_kind::time);
            column.default_kind = db2lite_default_kind::current_time;
            column.default_text = "CURRENT TIME";
            return;
        case dk::current_timestamp:
            requires_kind(kind == db2lite_kind::timestamp);
            column.default_kind = db2lite_default_kind::current_timestamp;
            column.default_text = "CURRENT TIMESTAMP";
            return;
        case dk::user:
            requires_kind(db2lite_types::is_character(column.type) && kind != db2lite_kind::xml &&
                          !db2lite_types::is_lob(column.type));
            column.default_kind = db2lite_default_kind::user;
            column.default_text = "USER";
            return;
    }
}

}  // namespace

namespace db2lite_ddl {

// The attributes of an identity column from its options, as DB2 fills the omitted ones.
db2lite_identity identity_from_options(const db2lite_table_def& table,
                                       const db2lite_column_def& column, db2lite_identity_kind kind,
                                       const db2lite_identity_options& options) {
    const db2lite_type& type = column.type;
    const bool numeric_key =
        db2lite_types::is_integer(type) || (type.kind == db2lite_kind::decimal && type.scale == 0);
    if (!numeric_key) {
        throw db2lite_msg::invalid_default(column.name, table.qualified_name(), 7);
    }
    const auto [type_min, type_max] = identity_range(type);
    db2lite_identity identity;
    identity.kind = kind;
    identity.increment = options.increment.value_or(1);
    if (identity.increment >= 0) {
        identity.start = options.start.value_or(options.minimum.value_or(1));
        identity.minimum = options.minimum.value_or(options.start.value_or(1));
        identity.maximum = options.maximum.value_or(type_max);
    } else {
        identity.start = options.start.value_or(options.maximum.value_or(-1));
        identity.maximum = options.maximum.value_or(options.start.value_or(-1));
        identity.minimum = options.minimum.value_or(type_min);
    }
    identity.cycle = options.cycle.value_or(false);
    if (identity.minimum < type_min || identity.maximum > type_max ||
        identity.minimum > identity.maximum || identity.start < type_min ||
        identity.start > type_max) {
        throw db2lite_msg::invalid_default(column.name, table.qualified_name(), 6);
    }
    identity.next = identity.start;
    return identity;
}

void create_table(db2lite_ddl_context& ctx, const db2lite_create_table& create) {
    auto& catalog = ctx.session.catalog();
    db2lite_table_def table;
    table.schema = ctx.session.schema_or_current(create.table.schema);
    table.name = create.table.name;
    check_user_schema(table.schema);
    if (catalog.table(table.schema, table.name)) {
        throw db2lite_msg::object_exists(table.qualified_name(), db2lite_msg::object_kind::table);
    }
    // A schema that does not exist yet is made for the user (IMPLICIT_SCHEMA, which DB2
    // gives every user); in an existing one the user needs CREATEIN.
    if (catalog.schema_exists(table.schema)) {
        db2lite_authorization::require_create_in(ctx.session, table.schema, table.qualified_name());
    }
    bool has_identity = false;
    for (std::size_t i = 0; i < create.columns.size(); ++i) {
        const auto& clause = create.columns[i];
        if (table.find_column(clause.name) >= 0) {
            throw db2lite_msg::duplicate_name(clause.name);
        }
        db2lite_column_def column;
        column.name = clause.name;
        column.colno = static_cast<int>(i);
        column.type = clause.type;
        column.nullable = !clause.not_null;
        if (clause.identity != db2lite_identity_kind::none) {
            if (has_identity) {
                throw db2lite_msg::second_identity();
            }
            has_identity = true;
            if (clause.default_clause.kind != db2lite_default_clause::kind_t::none) {
                throw db2lite_msg::invalid_default(column.name, table.qualified_name(), 1);
            }
            column.nullable = false;  // identity columns are NOT NULL implicitly
            column.identity =
                identity_from_options(table, column, clause.identity, clause.identity_options);
        } else {
            resolve_default(ctx, table, column, clause.default_clause);
        }
        table.columns.push_back(std::move(column));
    }
    ensure_schema(ctx, table.schema);
    table.table_id = catalog.next_table_id();
    table.storage = catalog.free_storage_name(table.schema + "." + table.name);
    std::string sql = "CREATE TABLE " + db2lite_quoted(table.storage) + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const auto& column = table.columns[i];
        if (i > 0) {
            sql += ", ";
        }
        sql += db2lite_quoted(column.name);
        sql += ' ';
        sql += db2lite_types::storage_declaration(column.type);
        if (!column.nullable) {
            sql += " NOT NULL";
        }
    }
    sql += ")";
    const int rc = sqlite3_exec(ctx.session.db(), sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (std::string_view(sqlite3_errmsg(ctx.session.db())).find("duplicate column") !=
            std::string_view::npos) {
            // SQLite compares column names without case; DB2 would keep both.
            throw db2lite_msg::not_supported("column names that differ only in case");
        }
        db2lite_raise_sqlite(ctx.session.db(), rc);
    }
    catalog.insert_table(table, ctx.session.user());
    catalog.grant_owner_privileges(table.schema, table.name, ctx.session.user());
    for (const auto& key : create.keys) {
        add_key(ctx, table, key);
    }
}

}  // namespace db2lite_ddl
