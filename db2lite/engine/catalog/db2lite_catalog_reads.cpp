// Reading the catalog: schemas, table definitions with their columns and indexes, identity
// generators, names not taken yet.
#include <cstdio>
#include <string>

#include "engine/catalog/db2lite_catalog.h"
#include "engine/errors/db2lite_messages.h"
#include "engine/values/db2lite_datetime.h"

namespace {

std::vector<db2lite_index_column> parse_colnos(std::string_view text) {
    std::vector<db2lite_index_column> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        db2lite_index_column c;
        if (text[pos] == '-') {
            c.descending = true;
            ++pos;
        }
        int value = 0;
        while (pos < text.size() && text[pos] != ',') {
            value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        c.colno = value;
        out.push_back(c);
        ++pos;
    }
    return out;
}

db2lite_owned_cell read_cell(db2lite_stmt& stmt, int column) {
    db2lite_owned_cell cell;
    switch (sqlite3_column_type(stmt.get(), column)) {
        case SQLITE_INTEGER:
            cell.type = db2lite_cell::type_t::integer;
            cell.integer = stmt.integer(column);
            break;
        case SQLITE_FLOAT:
            cell.type = db2lite_cell::type_t::real;
            cell.real = sqlite3_column_double(stmt.get(), column);
            break;
        case SQLITE_TEXT:
            cell.type = db2lite_cell::type_t::text;
            cell.bytes = std::string(stmt.text(column));
            break;
        case SQLITE_BLOB:
            cell.type = db2lite_cell::type_t::blob;
            cell.bytes = std::string(stmt.blob(column));
            break;
        default:
            break;
    }
    return cell;
}

}  // namespace

std::int64_t db2lite_catalog::version() {
    if (!version_read_) {
        version_read_ =
            db2lite_stmt(db_, "SELECT value FROM db2lite_meta WHERE key = 'catalog_version'", true);
    }
    const std::int64_t value = version_read_.step() ? version_read_.integer(0) : 0;
    version_read_.reset();
    return value;
}

bool db2lite_catalog::schema_exists(std::string_view schema) {
    db2lite_stmt s(db_, "SELECT 1 FROM db2lite_schemata WHERE schemaname = ?1");
    s.bind(1, schema);
    return s.step();
}

std::vector<std::string> db2lite_catalog::schema_names() {
    std::vector<std::string> names;
    db2lite_stmt s(db_, "SELECT schemaname FROM db2lite_schemata ORDER BY schemaname");
    while (s.step()) {
        names.emplace_back(s.text(0));
    }
    return names;
}

std::vector<db2lite_table_name> db2lite_catalog::table_names() {
    std::vector<db2lite_table_name> names;
    db2lite_stmt s(db_,
                   "SELECT tabschema, tabname, type FROM db2lite_tables "
                   "ORDER BY tabschema, tabname");
    while (s.step()) {
        const std::string_view type = s.text(2);
        names.push_back(
            {std::string(s.text(0)), std::string(s.text(1)), type.empty() ? 'T' : type[0]});
    }
    return names;
}

std::optional<std::pair<std::string, std::string>> db2lite_catalog::schema_dependent(
    std::string_view schema) {
    db2lite_stmt s(db_,
                   "SELECT tabname, CASE type WHEN 'V' THEN 'VIEW' ELSE 'TABLE' END "
                   "FROM db2lite_tables WHERE tabschema = ?1 "
                   "UNION ALL SELECT indname, 'INDEX' FROM db2lite_indexes WHERE indschema = ?1 "
                   "LIMIT 1");
    s.bind(1, schema);
    if (!s.step()) {
        return std::nullopt;
    }
    return std::make_pair(std::string(schema) + "." + std::string(s.text(0)),
                          std::string(s.text(1)));
}

std::optional<db2lite_table_def> db2lite_catalog::table_from_row(db2lite_stmt& s) {
    if (!s.step()) {
        return std::nullopt;
    }
    db2lite_table_def table;
    table.schema = std::string(s.text(0));
    table.name = std::string(s.text(1));
    table.type = s.text(2).empty() ? 'T' : s.text(2)[0];
    table.table_id = static_cast<int>(s.integer(3));
    table.tablespace_id = static_cast<int>(s.integer(4));
    table.storage = std::string(s.text(5));
    load_columns(table);
    load_indexes(table);
    return table;
}

std::optional<db2lite_table_def> db2lite_catalog::table(std::string_view schema,
                                                        std::string_view name) {
    db2lite_stmt s(db_,
                   "SELECT tabschema, tabname, type, tableid, tbspaceid, storage "
                   "FROM db2lite_tables WHERE tabschema = ?1 AND tabname = ?2");
    s.bind(1, schema).bind(2, name);
    return table_from_row(s);
}

std::optional<db2lite_table_def> db2lite_catalog::table_by_storage(std::string_view storage) {
    db2lite_stmt s(db_,
                   "SELECT tabschema, tabname, type, tableid, tbspaceid, storage "
                   "FROM db2lite_tables WHERE storage = ?1");
    s.bind(1, storage);
    return table_from_row(s);
}

void db2lite_catalog::load_columns(db2lite_table_def& table) {
    db2lite_stmt s(db_,
                   "SELECT colname, colno, typename, length, scale, codepage, nulls, "
                   "\"default\", default_kind, default_value, generated, ident_start, "
                   "ident_increment, ident_min, ident_max, ident_cycle, ident_next "
                   "FROM db2lite_columns WHERE tabschema = ?1 AND tabname = ?2 ORDER BY colno");
    s.bind(1, std::string_view(table.schema)).bind(2, std::string_view(table.name));
    while (s.step()) {
        db2lite_column_def c;
        c.name = std::string(s.text(0));
        c.colno = static_cast<int>(s.integer(1));
        const auto type = db2lite_types::from_syscat(s.text(2), s.integer(3),
                                                     static_cast<std::int32_t>(s.integer(4)),
                                                     static_cast<std::int32_t>(s.integer(5)));
        if (!type) {
            throw db2lite_msg::system_error("catalog type " + std::string(s.text(2)));
        }
        c.type = *type;
        c.nullable = s.text(6) != "N";
        c.default_text = std::string(s.text(7));
        c.default_kind = static_cast<db2lite_default_kind>(s.integer(8));
        c.default_value = read_cell(s, 9);
        const std::string_view generated = s.text(10);
        if (generated == "A") {
            c.identity.kind = db2lite_identity_kind::always;
        } else if (generated == "D") {
            c.identity.kind = db2lite_identity_kind::by_default;
        }
        if (c.is_identity()) {
            c.identity.start = s.integer(11);
            c.identity.increment = s.integer(12);
            c.identity.minimum = s.integer(13);
            c.identity.maximum = s.integer(14);
            c.identity.cycle = s.integer(15) != 0;
            c.identity.next = s.integer(16);
        }
        table.columns.push_back(std::move(c));
    }
}

void db2lite_catalog::load_indexes(db2lite_table_def& table) {
    db2lite_stmt s(db_,
                   "SELECT indschema, indname, uniquerule, iid, system_required, "
                   "constraint_name, storage, colnos, built, nullkeys FROM db2lite_indexes "
                   "WHERE tabschema = ?1 AND tabname = ?2 ORDER BY iid");
    s.bind(1, std::string_view(table.schema)).bind(2, std::string_view(table.name));
    while (s.step()) {
        db2lite_index_def i;
        i.schema = std::string(s.text(0));
        i.name = std::string(s.text(1));
        i.unique_rule = s.text(2).empty() ? 'D' : s.text(2)[0];
        i.index_id = static_cast<int>(s.integer(3));
        i.system_required = s.integer(4) != 0;
        i.constraint_name = std::string(s.text(5));
        i.storage = std::string(s.text(6));
        i.columns = parse_colnos(s.text(7));
        i.built = s.integer(8) != 0;
        i.exclude_null_keys = s.text(9) == "N";
        table.indexes.push_back(std::move(i));
    }
}

std::int64_t db2lite_catalog::identity_next(const db2lite_table_def& table, int colno) {
    if (!identity_read_) {
        identity_read_ = db2lite_stmt(db_,
                                      "SELECT ident_next FROM db2lite_columns WHERE tabschema = ?1 "
                                      "AND tabname = ?2 AND colno = ?3",
                                      true);
    }
    identity_read_.bind(1, std::string_view(table.schema))
        .bind(2, std::string_view(table.name))
        .bind(3, static_cast<std::int64_t>(colno));
    const std::int64_t next = identity_read_.step() ? identity_read_.integer(0) : 1;
    identity_read_.reset();
    return next;
}

std::optional<db2lite_catalog::index_location> db2lite_catalog::index(std::string_view schema,
                                                                      std::string_view name) {
    db2lite_stmt s(db_,
                   "SELECT tabschema, tabname FROM db2lite_indexes "
                   "WHERE indschema = ?1 AND indname = ?2");
    s.bind(1, schema).bind(2, name);
    if (!s.step()) {
        return std::nullopt;
    }
    auto owner = table(s.text(0), s.text(1));
    if (!owner) {
        return std::nullopt;
    }
    index_location location;
    location.table = std::move(*owner);
    for (std::size_t i = 0; i < location.table.indexes.size(); ++i) {
        const auto& index = location.table.indexes[i];
        if (index.schema == schema && index.name == name) {
            location.index = i;
        }
    }
    return location;
}

bool db2lite_catalog::index_exists(std::string_view schema, std::string_view name) {
    db2lite_stmt s(db_, "SELECT 1 FROM db2lite_indexes WHERE indschema = ?1 AND indname = ?2");
    s.bind(1, schema).bind(2, name);
    return s.step();
}

std::string db2lite_catalog::free_storage_name(std::string_view wanted) {
    db2lite_stmt s(db_, "SELECT 1 FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE");
    std::string candidate(wanted);
    for (int n = 2;; ++n) {
        s.reset();
        s.bind(1, std::string_view(candidate));
        if (!s.step()) {
            return candidate;
        }
        candidate = std::string(wanted) + "~" + std::to_string(n);
    }
}

std::string db2lite_catalog::system_index_name() {
    // SQL + yymmddhhmmss + a three-digit sequence, as DB2 forms them.
    const auto now = db2lite_datetime::now();
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d", now.year % 100, now.month,
                  now.day, now.hour, now.minute, now.second);
    db2lite_stmt s(db_, "SELECT 1 FROM db2lite_indexes WHERE indname = ?1");
    for (int sequence = 0;; ++sequence) {
        char name[32];
        std::snprintf(name, sizeof name, "SQL%s%03d", stamp, sequence % 1000);
        s.reset();
        s.bind(1, std::string_view(name));
        if (!s.step()) {
            return name;
        }
        if (sequence >= 999) {
            // A thousand constraints in one second: widen the sequence rather than loop.
            std::snprintf(name, sizeof name, "SQL%s%06d", stamp, sequence);
            s.reset();
            s.bind(1, std::string_view(name));
            if (!s.step()) {
                return name;
            }
        }
    }
}
