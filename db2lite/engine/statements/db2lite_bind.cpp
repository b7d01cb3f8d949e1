// Binding parameter and stored values to SQLite statements.
#include "engine/statements/db2lite_bind.h"

#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_statement.h"
#include "engine/values/db2lite_utf.h"

void db2lite_bind_cell(sqlite3_stmt* stmt, int index, const db2lite_cell& cell) {
    switch (cell.type) {
        case db2lite_cell::type_t::null:
            sqlite3_bind_null(stmt, index);
            break;
        case db2lite_cell::type_t::integer:
            sqlite3_bind_int64(stmt, index, cell.integer);
            break;
        case db2lite_cell::type_t::real:
            sqlite3_bind_double(stmt, index, cell.real);
            break;
        case db2lite_cell::type_t::text:
            sqlite3_bind_text(stmt, index, cell.data != nullptr ? cell.data : "",
                              static_cast<int>(cell.size), SQLITE_STATIC);
            break;
        case db2lite_cell::type_t::blob:
            sqlite3_bind_blob(stmt, index, cell.data != nullptr ? cell.data : "",
                              static_cast<int>(cell.size), SQLITE_STATIC);
            break;
    }
}

void db2lite_bind_source(sqlite3_stmt* stmt, int index, const db2lite_source_value& value,
                         std::string& scratch) {
    using vk = db2lite_source_value::kind_t;
    switch (value.kind) {
        case vk::null:
        case vk::default_keyword:
            sqlite3_bind_null(stmt, index);
            return;
        case vk::integer:
            sqlite3_bind_int64(stmt, index, value.integer);
            return;
        case vk::unsigned_integer:
            if (value.unsigned_integer <= static_cast<std::uint64_t>(INT64_MAX)) {
                sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(value.unsigned_integer));
            } else {
                sqlite3_bind_double(stmt, index, static_cast<double>(value.unsigned_integer));
            }
            return;
        case vk::real:
            sqlite3_bind_double(stmt, index, value.real);
            return;
        case vk::text:
        case vk::number_text:
            sqlite3_bind_text(stmt, index, static_cast<const char*>(value.data),
                              static_cast<int>(value.size), SQLITE_STATIC);
            return;
        case vk::text16:
            scratch.clear();
            if (!db2lite_utf::append_utf8(value.units(), scratch)) {
                throw db2lite_msg::invalid_text_encoding();
            }
            sqlite3_bind_text(stmt, index, scratch.data(), static_cast<int>(scratch.size()),
                              SQLITE_STATIC);
            return;
        case vk::binary:
            sqlite3_bind_blob(stmt, index, value.data != nullptr ? value.data : "",
                              static_cast<int>(value.size), SQLITE_STATIC);
            return;
        case vk::date:
            db2lite_datetime::format_date(value.datetime, scratch);
            break;
        case vk::time:
            db2lite_datetime::format_time(value.datetime, scratch);
            break;
        case vk::timestamp:
            db2lite_datetime::format_timestamp(value.datetime, 6, scratch);
            break;
    }
    sqlite3_bind_text(stmt, index, scratch.data(), static_cast<int>(scratch.size()), SQLITE_STATIC);
}

void db2lite_source_of_column(sqlite3_stmt* stmt, int column, db2lite_source_value& out) {
    using vk = db2lite_source_value::kind_t;
    out = db2lite_source_value{};
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            out.kind = vk::integer;
            out.integer = sqlite3_column_int64(stmt, column);
            break;
        case SQLITE_FLOAT:
            out.kind = vk::real;
            out.real = sqlite3_column_double(stmt, column);
            break;
        case SQLITE_TEXT:
            out.kind = vk::text;
            out.data = sqlite3_column_text(stmt, column);
            out.size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
            break;
        case SQLITE_BLOB:
            out.kind = vk::binary;
            out.data = sqlite3_column_blob(stmt, column);
            out.size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
            break;
        default:
            out.kind = vk::null;
            break;
    }
}

void db2lite_bind_markers(sqlite3_stmt* stmt, const std::vector<int>& markers,
                          db2lite_parameters& parameters, std::size_t row,
                          std::vector<std::string>& scratch) {
    sqlite3_reset(stmt);
    for (std::size_t k = 0; k < markers.size(); ++k) {
        const auto marker = static_cast<std::size_t>(markers[k]);
        db2lite_source_value value;
        parameters.get(row, markers[k], value);
        db2lite_bind_source(stmt, static_cast<int>(k + 1), value, scratch[marker]);
    }
}
