// Writing the catalog: schemas, tables, columns, indexes and identity generators, always
// inside the caller's transaction.
#include <string>

#include "engine/catalog/db2lite_catalog.h"
#include "engine/errors/db2lite_messages.h"
#include "engine/values/db2lite_datetime.h"

namespace {

std::string colnos_text(const db2lite_index_def& index) {
    std::string out;
    for (const auto& c : index.columns) {
        if (!out.empty()) {
            out += ',';
        }
        if (c.descending) {
            out += '-';
        }
        out += std::to_string(c.colno);
    }
    return out;
}

char generated_code(db2lite_identity_kind kind) {
    switch (kind) {
        case db2lite_identity_kind::always:
            return 'A';
        case db2lite_identity_kind::by_default:
            return 'D';
        case db2lite_identity_kind::none:
            break;
    }
    return ' ';
}

void bind_cell(db2lite_stmt& stmt, int index, const db2lite_owned_cell& cell) {
    switch (cell.type) {
        case db2lite_cell::type_t::null:
            stmt.bind_null(index);
            break;
        case db2lite_cell::type_t::integer:
            stmt.bind(index, cell.integer);
            break;
        case db2lite_cell::type_t::real:
            sqlite3_bind_double(stmt.get(), index, cell.real);
            break;
        case db2lite_cell::type_t::text:
            stmt.bind(index, std::string_view(cell.bytes));
            break;
        case db2lite_cell::type_t::blob:
            stmt.bind_blob(index, cell.bytes);
            break;
    }
}

// Binds the columns row's values shared by insert and update, from parameter `first`.
void bind_column_values(db2lite_stmt& s, int first, const db2lite_column_def& c) {
    s.bind(first, db2lite_types::syscat_typename(c.type));
}

}  // namespace

std::string db2lite_now_text() {
    std::string text;
    db2lite_datetime::format_timestamp(db2lite_datetime::now(), 6, text);
    return text;
}

void db2lite_catalog::bump_version() {
    db2lite_exec(db_, "UPDATE db2lite_meta SET value = value + 1 WHERE key = 'catalog_version'");
}

void db2lite_catalog::insert_schema(std::string_view schema, std::string_view owner) {
    const std::string now = db2lite_now_text();
    db2lite_stmt s(db_,
                   "INSERT INTO db2lite_schemata(schemaname, owner, ownertype, definer, "
                   "definertype, create_time) VALUES (?1, ?2, ?3, ?2, ?3, ?4)");
    const std::string_view owner_type = owner == "SYSIBM" ? "S" : "U";
    s.bind(1, schema).bind(2, owner).bind(3, owner_type).bind(4, std::string_view(now));
    s.step();
}

void db2lite_catalog::delete_schema(std::string_view schema) {
    db2lite_stmt s(db_, "DELETE FROM db2lite_schemata WHERE schemaname = ?1");
    s.bind(1, schema);
    s.step();
}

void db2lite_catalog::insert_table(const db2lite_table_def& table, std::string_view owner) {
    const std::string now = db2lite_now_text();
    db2lite_stmt t(db_,
                   "INSERT INTO db2lite_tables(tabschema, tabname, owner, ownertype, type, "
                   "status, create_time, tableid, tbspaceid, colcount, card, keycolumns, storage) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, 'N', ?6, ?7, ?8, ?9, -1, 0, ?10)");
    const std::string type(1, table.type);
    t.bind(1, std::string_view(table.schema))
        .bind(2, std::string_view(table.name))
        .bind(3, owner)
        .bind(4, std::string_view(owner == "SYSIBM" ? "S" : "U"))
        .bind(5, std::string_view(type))
        .bind(6, std::string_view(now))
        .bind(7, static_cast<std::int64_t>(table.table_id))
        .bind(8, static_cast<std::int64_t>(table.tablespace_id))
        .bind(9, static_cast<std::int64_t>(table.columns.size()))
        .bind(10, std::string_view(table.storage));
    t.step();
    db2lite_stmt c(db_,
                   "INSERT INTO db2lite_columns(tabschema, tabname, colname, colno, typeschema, "
                   "typename, length, scale, codepage, nulls, identity, generated, \"default\", "
                   "default_kind, default_value, ident_start, ident_increment, ident_min, "
                   "ident_max, ident_cycle, ident_next) VALUES (?1, ?2, ?3, ?4, 'SYSIBM', ?5, ?6, "
                   "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)");
    for (const auto& column : table.columns) {
        c.reset();
        c.bind(1, std::string_view(table.schema))
            .bind(2, std::string_view(table.name))
            .bind(3, std::string_view(column.name))
            .bind(4, static_cast<std::int64_t>(column.colno));
        bind_column_values(c, 5, column);
        c.bind(6, db2lite_types::syscat_length(column.type))
            .bind(7, static_cast<std::int64_t>(db2lite_types::syscat_scale(column.type)))
            .bind(8, static_cast<std::int64_t>(db2lite_types::syscat_codepage(column.type)));
        const std::string nulls = column.nullable ? "Y" : "N";
        const std::string identity = column.is_identity() ? "Y" : "N";
        const std::string generated(1, generated_code(column.identity.kind));
        c.bind(9, std::string_view(nulls))
            .bind(10, std::string_view(identity))
            .bind(11, std::string_view(generated));
        if (column.default_kind == db2lite_default_kind::none && column.default_text.empty()) {
            c.bind_null(12);
        } else {
            c.bind(12, std::string_view(column.default_text));
        }
        c.bind(13, static_cast<std::int64_t>(column.default_kind));
        bind_cell(c, 14, column.default_value);
        if (column.is_identity()) {
            c.bind(15, column.identity.start)
                .bind(16, column.identity.increment)
                .bind(17, column.identity.minimum)
                .bind(18, column.identity.maximum)
                .bind(19, static_cast<std::int64_t>(column.identity.cycle ? 1 : 0))
                .bind(20, column.identity.next);
        }
        c.step();
    }
}

void db2lite_catalog::delete_table(const db2lite_table_def& table) {
    for (const char* sql : {"DELETE FROM db2lite_tables WHERE tabschema = ?1 AND tabname = ?2",
                            "DELETE FROM db2lite_columns WHERE tabschema = ?1 AND tabname = ?2",
                            "DELETE FROM db2lite_indexes WHERE tabschema = ?1 AND tabname = ?2"}) {
        db2lite_stmt s(db_, sql);
        s.bind(1, std::string_view(table.schema)).bind(2, std::string_view(table.name));
        s.step();
    }
}

void db2lite_catalog::set_table_remarks(const db2lite_table_def& table, std::string_view remarks) {
    db2lite_stmt s(db_,
                   "UPDATE db2lite_tables SET remarks = ?3 WHERE tabschema = ?1 AND tabname = ?2");
    s.bind(1, std::string_view(table.schema))
        .bind(2, std::string_view(table.name))
        .bind(3, remarks);
    s.step();
}

void db2lite_catalog::update_column(const db2lite_table_def& table,
                                    const db2lite_column_def& column) {
    db2lite_stmt c(db_,
                   "UPDATE db2lite_columns SET nulls = ?4, identity = ?5, generated = ?6, "
                   "\"default\" = ?7, default_kind = ?8, default_value = ?9, ident_start = ?10, "
                   "ident_increment = ?11, ident_min = ?12, ident_max = ?13, ident_cycle = ?14, "
                   "ident_next = ?15 WHERE tabschema = ?1 AND tabname = ?2 AND colno = ?3");
    c.bind(1, std::string_view(table.schema))
        .bind(2, std::string_view(table.name))
        .bind(3, static_cast<std::int64_t>(column.colno));
    const std::string nulls = column.nullable ? "Y" : "N";
    const std::string identity = column.is_identity() ? "Y" : "N";
    const std::string generated(1, generated_code(column.identity.kind));
    c.bind(4, std::string_view(nulls))
        .bind(5, std::string_view(identity))
        .bind(6, std::string_view(generated));
    if (column.default_kind == db2lite_default_kind::none && column.default_text.empty()) {
        c.bind_null(7);
    } else {
        c.bind(7, std::string_view(column.default_text));
    }
    c.bind(8, static_cast<std::int64_t>(column.default_kind));
    bind_cell(c, 9, column.default_value);
    if (column.is_identity()) {
        c.bind(10, column.identity.start)
            .bind(11, column.identity.increment)
            .bind(12, column.identity.minimum)
            .bind(13, column.identity.maximum)
            .bind(14, static_cast<std::int64_t>(column.identity.cycle ? 1 : 0))
            .bind(15, column.identity.next);
    }
    c.step();
}

void db2lite_catalog::save_identity_next(const db2lite_table_def& table, int colno,
                                         std::int64_t next) {
    if (!identity_write_) {
        identity_write_ = db2lite_stmt(db_,
                                       "UPDATE db2lite_columns SET ident_next = ?4 WHERE "
                                       "tabschema = ?1 AND tabname = ?2 AND colno = ?3",
                                       true);
    }
    identity_write_.bind(1, std::string_view(table.schema))
        .bind(2, std::string_view(table.name))
        .bind(3, static_cast<std::int64_t>(colno))
        .bind(4, next);
    identity_write_.step();
    identity_write_.reset();
}

void db2lite_catalog::insert_index(const db2lite_table_def& table, const db2lite_index_def& index,
                                   std::string_view owner) {
    const std::string now = db2lite_now_text();
    db2lite_stmt s(db_,
                   "INSERT INTO db2lite_indexes(indschema, indname, owner, ownertype, tabschema, "
                   "tabname, colnames, uniquerule, made_unique, colcount, unique_colcount, iid, "
                   "indextype, system_required, create_time, storage, constraint_name, colnos, "
                   "built, nullkeys) VALUES (?1, ?2, ?3, 'U', ?4, ?5, ?6, ?7, 'N', ?8, ?9, ?10, "
                   "'REG', ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
    const std::string colnames = db2lite_colnames(table, index);
    const std::string rule(1, index.unique_rule);
    const std::string colnos = colnos_text(index);
    const auto count = static_cast<std::int64_t>(index.columns.size());
    s.bind(1, std::string_view(index.schema))
        .bind(2, std::string_view(index.name))
        .bind(3, owner)
        .bind(4, std::string_view(table.schema))
        .bind(5, std::string_view(table.name))
        .bind(6, std::string_view(colnames))
        .bind(7, std::string_view(rule))
        .bind(8, count)
        .bind(9, index.is_unique() ? count : static_cast<std::int64_t>(-1))
        .bind(10, static_cast<std::int64_t>(index.index_id))
        .bind(11, static_cast<std::int64_t>(index.system_required ? 1 : 0))
        .bind(12, std::string_view(now))
        .bind(13, std::string_view(index.storage))
        .bind(15, std::string_view(colnos))
        .bind(16, static_cast<std::int64_t>(index.built ? 1 : 0))
        .bind(17, std::string_view(index.exclude_null_keys ? "N" : "Y"));
    if (index.constraint_name.empty()) {
        s.bind_null(14);
    } else {
        s.bind(14, std::string_view(index.constraint_name));
    }
    s.step();
    if (index.unique_rule == 'P') {
        db2lite_stmt key(db_,
                         "UPDATE db2lite_columns SET keyseq = ?4 WHERE tabschema = ?1 AND "
                         "tabname = ?2 AND colno = ?3");
        for (std::size_t i = 0; i < index.columns.size(); ++i) {
            key.reset();
            key.bind(1, std::string_view(table.schema))
                .bind(2, std::string_view(table.name))
                .bind(3, static_cast<std::int64_t>(index.columns[i].colno))
                .bind(4, static_cast<std::int64_t>(i + 1));
            key.step();
        }
        db2lite_stmt t(db_,
                       "UPDATE db2lite_tables SET keycolumns = ?3 WHERE tabschema = ?1 AND "
                       "tabname = ?2");
        t.bind(1, std::string_view(table.schema))
            .bind(2, std::string_view(table.name))
            .bind(3, count);
        t.step();
    }
}

void db2lite_catalog::delete_index(const db2lite_index_def& index) {
    db2lite_stmt owner(db_,
                       "SELECT tabschema, tabname FROM db2lite_indexes WHERE indschema = ?1 AND "
                       "indname = ?2");
    owner.bind(1, std::string_view(index.schema)).bind(2, std::string_view(index.name));
    if (owner.step() && index.unique_rule == 'P') {
        const std::string schema(owner.text(0));
        const std::string name(owner.text(1));
        db2lite_stmt key(db_,
                         "UPDATE db2lite_columns SET keyseq = NULL WHERE tabschema = ?1 AND "
                         "tabname = ?2");
        key.bind(1, std::string_view(schema)).bind(2, std::string_view(name));
        key.step();
        db2lite_stmt t(db_,
                       "UPDATE db2lite_tables SET keycolumns = 0 WHERE tabschema = ?1 AND "
                       "tabname = ?2");
        t.bind(1, std::string_view(schema)).bind(2, std::string_view(name));
        t.step();
    }
    db2lite_stmt s(db_, "DELETE FROM db2lite_indexes WHERE indschema = ?1 AND indname = ?2");
    s.bind(1, std::string_view(index.schema)).bind(2, std::string_view(index.name));
    s.step();
}

void db2lite_catalog::mark_built(const db2lite_index_def& index) {
    db2lite_stmt s(db_,
                   "UPDATE db2lite_indexes SET built = 1 WHERE indschema = ?1 AND indname = ?2");
    s.bind(1, std::string_view(index.schema)).bind(2, std::string_view(index.name));
    s.step();
}

int db2lite_catalog::next_table_id() {
    db2lite_stmt read(db_, "SELECT value FROM db2lite_meta WHERE key = 'next_table_id'");
    const int id = read.step() ? static_cast<int>(read.integer(0)) : 4;
    db2lite_exec(db_, "UPDATE db2lite_meta SET value = value + 1 WHERE key = 'next_table_id'");
    return id;
}
