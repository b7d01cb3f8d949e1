#include "engine/catalog/db2lite_catalog.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "engine/errors/db2lite_messages.h"
#include "engine/values/db2lite_datetime.h"

namespace {

constexpr int catalogue_format = 3;
// Format 2 lacks only SYSCAT.INDEXES.NULLKEYS: such a file is brought up to date when opened.
constexpr int upgradable_format = 2;
constexpr const char* add_nullkeys_ddl =
    "ALTER TABLE db2lite_indexes ADD COLUMN nullkeys CHAR(1) NOT NULL DEFAULT 'Y'";
// "DB2L" in the SQLite header's application id marks our files.
constexpr int application_id = 0x4442324C;

constexpr const char* catalogue_ddl = R"sql(
CREATE TABLE db2lite_meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;
CREATE TABLE db2lite_users(
    name TEXT PRIMARY KEY, salt BLOB NOT NULL, hash BLOB NOT NULL,
    iterations INTEGER NOT NULL, create_time TEXT) WITHOUT ROWID;
CREATE TABLE db2lite_schemata(
    schemaname VARCHAR(128) PRIMARY KEY, owner VARCHAR(128), ownertype CHAR(1),
    definer VARCHAR(128), definertype CHAR(1), create_time TIMESTAMP, remarks VARCHAR(254));
CREATE TABLE db2lite_tables(
    tabschema VARCHAR(128) NOT NULL, tabname VARCHAR(128) NOT NULL, owner VARCHAR(128),
    ownertype CHAR(1), type CHAR(1), status CHAR(1), create_time TIMESTAMP, tableid SMALLINT,
    tbspaceid SMALLINT, colcount SMALLINT, card BIGINT, keycolumns SMALLINT, remarks VARCHAR(254),
    storage TEXT NOT NULL UNIQUE,
    PRIMARY KEY(tabschema, tabname));
CREATE TABLE db2lite_columns(
    tabschema VARCHAR(128) NOT NULL, tabname VARCHAR(128) NOT NULL, colname VARCHAR(128) NOT NULL,
    colno SMALLINT NOT NULL, typeschema VARCHAR(128), typename VARCHAR(128), length INTEGER,
    scale SMALLINT, "default" VARCHAR(254), nulls CHAR(1), codepage SMALLINT, identity CHAR(1),
    generated CHAR(1), keyseq SMALLINT, remarks VARCHAR(254),
    default_kind INTEGER NOT NULL DEFAULT 0, default_value,
    ident_start INTEGER, ident_increment INTEGER, ident_min INTEGER, ident_max INTEGER,
    ident_cycle INTEGER, ident_next INTEGER,
    PRIMARY KEY(tabschema, tabname, colno));
CREATE TABLE db2lite_indexes(
    indschema VARCHAR(128) NOT NULL, indname VARCHAR(128) NOT NULL, owner VARCHAR(128),
    ownertype CHAR(1), tabschema VARCHAR(128) NOT NULL, tabname VARCHAR(128) NOT NULL,
    colnames VARCHAR(640), uniquerule CHAR(1), made_unique CHAR(1), colcount SMALLINT,
    unique_colcount SMALLINT, iid SMALLINT, indextype VARCHAR(4), system_required SMALLINT,
    create_time TIMESTAMP, remarks VARCHAR(254),
    storage TEXT NOT NULL UNIQUE, constraint_name TEXT, colnos TEXT NOT NULL,
    built INTEGER NOT NULL DEFAULT 1, nullkeys CHAR(1) NOT NULL DEFAULT 'Y',
    PRIMARY KEY(indschema, indname));
CREATE INDEX db2lite_indexes_by_table ON db2lite_indexes(tabschema, tabname);
CREATE TABLE db2lite_dummy(ibmreqd CHAR(1));
INSERT INTO db2lite_dummy VALUES ('Y');
)sql";

struct view_column {
    const char* name;
    const char* declared;
    const char* source;
};

struct view_def {
    const char* schema;
    const char* name;
    const char* base;
    std::vector<view_column> columns;
};

const std::vector<view_def>& catalogue_views() {
    static const std::vector<view_def> views = {
        {"SYSCAT",
         "SCHEMATA",
         "db2lite_schemata",
         {{"SCHEMANAME", "VARCHAR(128)", "schemaname"},
          {"OWNER", "VARCHAR(128)", "owner"},
          {"OWNERTYPE", "CHAR(1)", "ownertype"},
          {"DEFINER", "VARCHAR(128)", "definer"},
          {"DEFINERTYPE", "CHAR(1)", "definertype"},
          {"CREATE_TIME", "TIMESTAMP", "create_time"},
          {"REMARKS", "VARCHAR(254)", "remarks"}}},
        {"SYSCAT",
         "TABLES",
         "db2lite_tables",
         {{"TABSCHEMA", "VARCHAR(128)", "tabschema"},
          {"TABNAME", "VARCHAR(128)", "tabname"},
          {"OWNER", "VARCHAR(128)", "owner"},
          {"OWNERTYPE", "CHAR(1)", "ownertype"},
          {"TYPE", "CHAR(1)", "type"},
          {"STATUS", "CHAR(1)", "status"},
          {"CREATE_TIME", "TIMESTAMP", "create_time"},
          {"TABLEID", "SMALLINT", "tableid"},
          {"TBSPACEID", "SMALLINT", "tbspaceid"},
          {"COLCOUNT", "SMALLINT", "colcount"},
          {"CARD", "BIGINT", "card"},
          {"KEYCOLUMNS", "SMALLINT", "keycolumns"},
          {"REMARKS", "VARCHAR(254)", "remarks"}}},
        {"SYSCAT",
         "COLUMNS",
         "db2lite_columns",
         {{"TABSCHEMA", "VARCHAR(128)", "tabschema"},
          {"TABNAME", "VARCHAR(128)", "tabname"},
          {"COLNAME", "VARCHAR(128)", "colname"},
          {"COLNO", "SMALLINT", "colno"},
          {"TYPESCHEMA", "VARCHAR(128)", "typeschema"},
          {"TYPENAME", "VARCHAR(128)", "typename"},
          {"LENGTH", "INTEGER", "length"},
          {"SCALE", "SMALLINT", "scale"},
          {"DEFAULT", "VARCHAR(254)", "\"default\""},
          {"NULLS", "CHAR(1)", "nulls"},
          {"CODEPAGE", "SMALLINT", "codepage"},
          {"IDENTITY", "CHAR(1)", "identity"},
          {"GENERATED", "CHAR(1)", "generated"},
          {"KEYSEQ", "SMALLINT", "keyseq"},
          {"REMARKS", "VARCHAR(254)", "remarks"}}},
        {"SYSCAT",
         "INDEXES",
         "db2lite_indexes",
         {{"INDSCHEMA", "VARCHAR(128)", "indschema"},
          {"INDNAME", "VARCHAR(128)", "indname"},
          {"OWNER", "VARCHAR(128)", "owner"},
          {"OWNERTYPE", "CHAR(1)", "ownertype"},
          {"TABSCHEMA", "VARCHAR(128)", "tabschema"},
          {"TABNAME", "VARCHAR(128)", "tabname"},
          {"COLNAMES", "VARCHAR(640)", "colnames"},
          {"UNIQUERULE", "CHAR(1)", "uniquerule"},
          {"MADE_UNIQUE", "CHAR(1)", "made_unique"},
          {"COLCOUNT", "SMALLINT", "colcount"},
          {"UNIQUE_COLCOUNT", "SMALLINT", "unique_colcount"},
          {"IID", "SMALLINT", "iid"},
          {"INDEXTYPE", "VARCHAR(4)", "indextype"},
          {"SYSTEM_REQUIRED", "SMALLINT", "system_required"},
          {"CREATE_TIME", "TIMESTAMP", "create_time"},
          {"REMARKS", "VARCHAR(254)", "remarks"},
          {"NULLKEYS", "CHAR(1)", "nullkeys"}}},
        {"SYSIBM", "SYSDUMMY1", "db2lite_dummy", {{"IBMREQD", "CHAR(1)", "ibmreqd"}}},
    };
    return views;
}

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

// The SQLite view of a catalogue view and its entry among the catalogue's tables.
void create_view(sqlite3* db, db2lite_catalog& catalog, const view_def& view, int table_id) {
    std::string ddl =
        "CREATE VIEW " + db2lite_quoted(std::string(view.schema) + "." + view.name) + " AS SELECT ";
    db2lite_table_def table;
    table.schema = view.schema;
    table.name = view.name;
    table.type = 'V';
    table.table_id = table_id;
    table.tablespace_id = 0;
    table.storage = std::string(view.schema) + "." + view.name;
    for (std::size_t i = 0; i < view.columns.size(); ++i) {
        const auto& column = view.columns[i];
        if (i > 0) {
            ddl += ", ";
        }
        ddl += column.source;
        ddl += " AS ";
        ddl += db2lite_quoted(column.name);
        db2lite_column_def def;
        def.name = column.name;
        def.colno = static_cast<int>(i);
        def.type = *db2lite_types::from_declaration(column.declared);
        table.columns.push_back(std::move(def));
    }
    ddl += " FROM ";
    ddl += view.base;
    db2lite_exec(db, ddl.c_str());
    catalog.insert_table(table, "SYSIBM");
}

std::int64_t stored_format(sqlite3* db) {
    db2lite_stmt format(db, "SELECT value FROM db2lite_meta WHERE key = 'format'");
    return format.step() ? format.integer(0) : 0;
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

void db2lite_catalog::bootstrap(sqlite3* db) {
    db2lite_exec(db, catalogue_ddl);
    {
        db2lite_stmt meta(db, "INSERT INTO db2lite_meta(key, value) VALUES (?1, ?2)");
        const std::pair<const char*, std::int64_t> rows[] = {
            {"format", catalogue_format}, {"catalog_version", 1}, {"next_table_id", 4}};
        for (const auto& [key, value] : rows) {
            meta.bind(1, std::string_view(key)).bind(2, value);
            meta.step();
            meta.reset();
        }
    }
    db2lite_catalog catalog(db);
    for (const char* schema : {"SYSCAT", "SYSIBM"}) {
        catalog.insert_schema(schema, "SYSIBM");
    }
    int table_id = 1;
    for (const auto& view : catalogue_views()) {
        create_view(db, catalog, view, table_id++);
    }
    db2lite_exec(db, ("PRAGMA application_id=" + std::to_string(application_id)).c_str());
    db2lite_exec(db, ("PRAGMA user_version=" + std::to_string(catalogue_format)).c_str());
}

bool db2lite_catalog::is_catalog(sqlite3* db) {
    try {
        db2lite_stmt check(db, "PRAGMA application_id");
        if (!check.step() || check.integer(0) != application_id) {
            return false;
        }
        return stored_format(db) == catalogue_format;
    } catch (const db2lite_error&) {
        return false;
    }
}

bool db2lite_catalog::upgrade(sqlite3* db) {
    try {
        db2lite_stmt check(db, "PRAGMA application_id");
        if (!check.step() || check.integer(0) != application_id) {
            return false;
        }
    } catch (const db2lite_error&) {
        return false;
    }
    // Connections opening the file together: the first upgrades it, the others wait for
    // the write lock and find it done.
    db2lite_exec(db, "BEGIN IMMEDIATE");
    try {
        const std::int64_t format = stored_format(db);
        if (format != catalogue_format) {
            if (format != upgradable_format) {
                db2lite_exec(db, "ROLLBACK");
                return false;
            }
            db2lite_exec(db, add_nullkeys_ddl);
            db2lite_exec(db, "DROP VIEW \"SYSCAT.INDEXES\"");
            db2lite_catalog catalog(db);
            const auto old = catalog.table("SYSCAT", "INDEXES");
            if (!old) {
                db2lite_exec(db, "ROLLBACK");
                return false;
            }
            catalog.delete_table(*old);
            for (const auto& view : catalogue_views()) {
                if (std::string_view(view.schema) == "SYSCAT" &&
                    std::string_view(view.name) == "INDEXES") {
                    create_view(db, catalog, view, old->table_id);
                }
            }
            db2lite_stmt meta(db, "UPDATE db2lite_meta SET value = ?1 WHERE key = 'format'");
            meta.bind(1, static_cast<std::int64_t>(catalogue_format));
            meta.step();
            catalog.bump_version();
            db2lite_exec(db, ("PRAGMA user_version=" + std::to_string(catalogue_format)).c_str());
        }
        db2lite_exec(db, "COMMIT");
        return true;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::int64_t db2lite_catalog::version() {
    if (!version_read_) {
        version_read_ =
            db2lite_stmt(db_, "SELECT value FROM db2lite_meta WHERE key = 'catalog_version'", true);
    }
    const std::int64_t value = version_read_.step() ? version_read_.integer(0) : 0;
    version_read_.reset();
    return value;
}

void db2lite_catalog::bump_version() {
    db2lite_exec(db_, "UPDATE db2lite_meta SET value = value + 1 WHERE key = 'catalog_version'");
}

bool db2lite_catalog::schema_exists(std::string_view schema) {
    db2lite_stmt s(db_, "SELECT 1 FROM db2lite_schemata WHERE schemaname = ?1");
    s.bind(1, schema);
    return s.step();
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

void db2lite_catalog::delete_schema(std::string_view schema) {
    db2lite_stmt s(db_, "DELETE FROM db2lite_schemata WHERE schemaname = ?1");
    s.bind(1, schema);
    s.step();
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
            throw db2lite_msg::system_error("catalogue type " + std::string(s.text(2)));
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
