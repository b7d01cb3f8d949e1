// The catalog functions: SQLTablesW and SQLColumnsW, with DB2's type codes.
#include <algorithm>
#include <optional>

#include "odbc/catalog/db2lite_odbc_pattern.h"
#include "odbc/convert/db2lite_odbc_types.h"
#include "odbc/handles/db2lite_odbc_call.h"
#include "odbc/handles/db2lite_odbc_strings.h"

namespace {

// An argument of a catalog function: absent (a null pointer) or a string.
std::optional<std::string> argument(SQLWCHAR* text, SQLSMALLINT length) {
    if (text == nullptr) {
        return std::nullopt;
    }
    return db2lite_odbc_text::from_wide(text, length);
}

db2lite_result_column text_column(const char* name, std::int64_t length, int nullable = 1) {
    db2lite_result_column c;
    c.name = name;
    c.type.kind = db2lite_kind::varchar;
    c.type.length = length;
    c.nullable = nullable;
    return c;
}

db2lite_result_column number_column(const char* name, db2lite_kind kind, int nullable = 1) {
    db2lite_result_column c;
    c.name = name;
    c.type.kind = kind;
    c.nullable = nullable;
    return c;
}

db2lite_owned_cell text(std::string_view s) {
    return db2lite_owned_cell(db2lite_cell::of_text(s));
}
db2lite_owned_cell number(std::int64_t v) {
    return db2lite_owned_cell(db2lite_cell::of_integer(v));
}
db2lite_owned_cell null() {
    return db2lite_owned_cell();
}

bool matches(const std::optional<std::string>& pattern, std::string_view value, bool identifier) {
    if (!pattern) {
        return true;
    }
    // SQL_ATTR_METADATA_ID: the argument is a name, not a pattern.
    return identifier ? *pattern == value : db2lite_pattern_matches(*pattern, value);
}

// "'TABLE','VIEW'" or "TABLE, VIEW" -> the type names.
std::vector<std::string> table_types(const std::string& list) {
    std::vector<std::string> types;
    std::string current;
    for (const char c : list + ",") {
        if (c == ',') {
            if (!current.empty()) {
                types.push_back(current);
            }
            current.clear();
        } else if (c != '\'' && c != ' ') {
            current += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return types;
}

std::string table_type_name(std::string_view schema, char type) {
    if (type == 'V') {
        return "VIEW";
    }
    if (schema == "SYSIBM") {
        return "SYSTEM TABLE";
    }
    return "TABLE";
}

struct table_row {
    std::string schema;
    std::string name;
    std::string type;
};

// The tables whose schema and name match the arguments, in schema and name order; none
// when a catalog is named, as there are none.
std::vector<table_row> matching_tables(db2lite_connection& engine,
                                       const std::optional<std::string>& catalog,
                                       const std::optional<std::string>& schema,
                                       const std::optional<std::string>& table, bool identifiers) {
    std::vector<table_row> rows;
    if (catalog && !catalog->empty() && *catalog != "%") {
        return rows;
    }
    for (const auto& entry : engine.table_names()) {
        if (!matches(schema, entry.schema, identifiers) ||
            !matches(table, entry.name, identifiers)) {
            continue;
        }
        rows.push_back({entry.schema, entry.name, table_type_name(entry.schema, entry.type)});
    }
    return rows;
}

void open_result(db2lite_odbc_statement& stmt, std::unique_ptr<db2lite_memory_result> result) {
    stmt.forget_prepared();
    stmt.reset_parameters_state();
    stmt.result = std::move(result);
}

}  // namespace

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLTablesW(SQLHSTMT handle, SQLWCHAR* catalog,
                                            SQLSMALLINT catalog_length, SQLWCHAR* schema,
                                            SQLSMALLINT schema_length, SQLWCHAR* table,
                                            SQLSMALLINT table_length, SQLWCHAR* type,
                                            SQLSMALLINT type_length) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        db2lite_round_trip(*stmt.connection);
        db2lite_connection& engine = stmt.engine();
        const auto catalog_arg = argument(catalog, catalog_length);
        const auto schema_arg = argument(schema, schema_length);
        const auto table_arg = argument(table, table_length);
        const auto type_arg = argument(type, type_length);
        const bool identifiers = stmt.metadata_id == SQL_TRUE;
        auto result = std::make_unique<db2lite_memory_result>(std::vector<db2lite_result_column>{
            text_column("TABLE_CAT", 128), text_column("TABLE_SCHEM", 128),
            text_column("TABLE_NAME", 128), text_column("TABLE_TYPE", 128),
            text_column("REMARKS", 254)});
        const auto empty = [](const std::optional<std::string>& a) { return !a || a->empty(); };
        const bool table_empty = table_arg && table_arg->empty();
        if (catalog_arg && *catalog_arg == "%" && empty(schema_arg) && table_empty) {
            // Catalogs: there are none.
        } else if (schema_arg && *schema_arg == "%" && empty(catalog_arg) && table_empty) {
            for (const auto& name : engine.schema_names()) {
                result->add_row({null(), text(name), null(), null(), null()});
            }
        } else if (type_arg && *type_arg == "%" && empty(catalog_arg) && empty(schema_arg) &&
                   table_empty) {
            for (const char* t : {"SYSTEM TABLE", "TABLE", "VIEW"}) {
                result->add_row({null(), null(), null(), text(t), null()});
            }
        } else {
            std::vector<std::string> types;
            if (type_arg && !type_arg->empty() && *type_arg != "%") {
                types = table_types(*type_arg);
            }
            auto rows = matching_tables(engine, catalog_arg, schema_arg, table_arg, identifiers);
            std::stable_sort(rows.begin(), rows.end(), [](const table_row& a, const table_row& b) {
                return a.type < b.type;
            });
            for (const auto& row : rows) {
                if (!types.empty() &&
                    std::find(types.begin(), types.end(), row.type) == types.end()) {
                    continue;
                }
                result->add_row({null(), text(row.schema), text(row.name), text(row.type), null()});
            }
        }
        open_result(stmt, std::move(result));
        return SQL_SUCCESS;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLColumnsW(SQLHSTMT handle, SQLWCHAR* catalog,
                                             SQLSMALLINT catalog_length, SQLWCHAR* schema,
                                             SQLSMALLINT schema_length, SQLWCHAR* table,
                                             SQLSMALLINT table_length, SQLWCHAR* column,
                                             SQLSMALLINT column_length) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        db2lite_round_trip(*stmt.connection);
        db2lite_connection& engine = stmt.engine();
        const auto catalog_arg = argument(catalog, catalog_length);
        const auto schema_arg = argument(schema, schema_length);
        const auto table_arg = argument(table, table_length);
        const auto column_arg = argument(column, column_length);
        const bool identifiers = stmt.metadata_id == SQL_TRUE;
        using k = db2lite_kind;
        auto result = std::make_unique<db2lite_memory_result>(std::vector<db2lite_result_column>{
            text_column("TABLE_CAT", 128),
            text_column("TABLE_SCHEM", 128),
            text_column("TABLE_NAME", 128, 0),
            text_column("COLUMN_NAME", 128, 0),
            number_column("DATA_TYPE", k::smallint, 0),
            text_column("TYPE_NAME", 128, 0),
            number_column("COLUMN_SIZE", k::integer),
            number_column("BUFFER_LENGTH", k::integer),
            number_column("DECIMAL_DIGITS", k::smallint),
            number_column("NUM_PREC_RADIX", k::smallint),
            number_column("NULLABLE", k::smallint, 0),
            text_column("REMARKS", 254),
            text_column("COLUMN_DEF", 254),
            number_column("SQL_DATA_TYPE", k::smallint, 0),
            number_column("SQL_DATETIME_SUB", k::smallint),
            number_column("CHAR_OCTET_LENGTH", k::integer),
            number_column("ORDINAL_POSITION", k::integer, 0),
            text_column("IS_NULLABLE", 254),
        });
        for (const auto& row :
             matching_tables(engine, catalog_arg, schema_arg, table_arg, identifiers)) {
            const auto def = engine.table(row.schema, row.name);
            if (!def) {
                continue;
            }
            for (const auto& c : def->columns) {
                if (!matches(column_arg, c.name, identifiers)) {
                    continue;
                }
                const db2lite_type& t = c.type;
                const auto digits = db2lite_odbc_types::decimal_digits(t);
                const auto radix = db2lite_odbc_types::precision_radix(t);
                const auto octets = db2lite_odbc_types::char_octet_length(t);
                const std::int16_t subcode = db2lite_odbc_types::datetime_subcode(t);
                const bool has_default =
                    c.default_kind != db2lite_default_kind::none || !c.default_text.empty();
                result->add_row({
                    null(),
                    text(row.schema),
                    text(row.name),
                    text(c.name),
                    number(db2lite_odbc_types::odbc_type(t)),
                    text(db2lite_odbc_types::odbc_type_name(t)),
                    number(db2lite_odbc_types::column_size(t)),
                    number(db2lite_odbc_types::buffer_length(t)),
                    digits ? number(*digits) : null(),
                    radix ? number(*radix) : null(),
                    number(c.nullable ? SQL_NULLABLE : SQL_NO_NULLS),
                    null(),
                    has_default ? text(c.default_text) : null(),
                    number(subcode != 0 ? SQL_DATETIME : db2lite_odbc_types::odbc_type(t)),
                    subcode != 0 ? number(subcode) : null(),
                    octets ? number(*octets) : null(),
                    number(c.colno + 1),
                    text(c.nullable ? "YES" : "NO"),
                });
            }
        }
        open_result(stmt, std::move(result));
        return SQL_SUCCESS;
    });
}

}  // extern "C"
