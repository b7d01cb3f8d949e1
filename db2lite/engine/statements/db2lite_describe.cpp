// Describing a query's result columns in DB2's types.
#include "engine/statements/db2lite_describe.h"

#include <string_view>

namespace {

db2lite_type expression_type(sqlite3_stmt* stmt, int column, bool has_row) {
    db2lite_type type;
    const int kind = has_row ? sqlite3_column_type(stmt, column) : SQLITE_NULL;
    switch (kind) {
        case SQLITE_INTEGER: {
            const std::int64_t v = sqlite3_column_int64(stmt, column);
            type.kind =
                (v >= INT32_MIN && v <= INT32_MAX) ? db2lite_kind::integer : db2lite_kind::bigint;
            break;
        }
        case SQLITE_FLOAT:
            type.kind = db2lite_kind::double_precision;
            break;
        case SQLITE_BLOB:
            type.kind = db2lite_kind::varchar;
            type.for_bit_data = true;
            type.length = 32672;
            break;
        default:
            type.kind = db2lite_kind::varchar;
            type.length = kind == SQLITE_TEXT ? 32672 : 254;
            break;
    }
    return type;
}

}  // namespace

std::vector<db2lite_result_column> db2lite_describe(sqlite3_stmt* stmt,
                                                    const std::vector<db2lite_table_def>& tables,
                                                    bool has_row) {
    std::vector<db2lite_result_column> columns;
    const int count = sqlite3_column_count(stmt);
    columns.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        db2lite_result_column c;
        const char* name = sqlite3_column_name(stmt, i);
        c.name = name != nullptr ? name : "";
        const char* origin_table = sqlite3_column_table_name(stmt, i);
        const char* origin_column = sqlite3_column_origin_name(stmt, i);
        const db2lite_column_def* def = nullptr;
        const db2lite_table_def* owner = nullptr;
        if (origin_table != nullptr && origin_column != nullptr) {
            for (const auto& table : tables) {
                if (table.storage == origin_table) {
                    const int at = table.find_column(origin_column);
                    if (at >= 0) {
                        owner = &table;
                        def = &table.columns[static_cast<std::size_t>(at)];
                    }
                    break;
                }
            }
        }
        if (def != nullptr) {
            c.type = def->type;
            c.nullable = def->nullable ? 1 : 0;
            c.identity = def->is_identity();
            c.schema_name = owner->schema;
            c.table_name = owner->name;
            c.base_column_name = def->name;
        } else if (const char* declared = sqlite3_column_decltype(stmt, i); declared != nullptr) {
            const auto type = db2lite_types::from_declaration(declared);
            c.type = type ? *type : expression_type(stmt, i, has_row);
            c.nullable = 1;
            if (origin_column != nullptr) {
                c.base_column_name = c.name;
            }
        } else {
            c.type = expression_type(stmt, i, has_row);
            c.nullable = 1;
        }
        columns.push_back(std::move(c));
    }
    return columns;
}
