// Reading results: bound columns, block fetch, SQLGetData in pieces.
#include <algorithm>
#include <cstring>

#include "odbc/convert/db2lite_odbc_binding.h"
#include "odbc/convert/db2lite_odbc_convert.h"
#include "odbc/handles/db2lite_odbc_call.h"

namespace {

const std::vector<db2lite_result_column>& result_columns(const db2lite_odbc_statement& stmt) {
    return stmt.result->columns();
}

// The application's buffers for column `c` in row `row` of the rowset.
db2lite_out_buffer bound_buffer(const db2lite_odbc_statement& stmt,
                                const db2lite_column_binding& binding, std::size_t row) {
    db2lite_out_buffer out;
    out.c_type = binding.c_type;
    out.capacity = binding.buffer_length;
    out.value =
        db2lite_odbc_binding::value_address(binding.value, binding.c_type, binding.buffer_length,
                                            stmt.row_bind_type, stmt.row_bind_offset, row);
    out.indicator = db2lite_odbc_binding::indicator_address(binding.indicator, stmt.row_bind_type,
                                                            stmt.row_bind_offset, row);
    return out;
}

// Converts one value, recording a warning or an error for the row; false on error.
bool convert_into(db2lite_odbc_statement& stmt, const db2lite_cell& cell, const db2lite_type& type,
                  const db2lite_out_buffer& out, std::size_t row, SQLINTEGER column, bool& warned) {
    try {
        const db2lite_conversion result = db2lite_odbc_convert::convert(cell, type, out);
        if (result != db2lite_conversion::ok) {
            db2lite_error warning = result == db2lite_conversion::truncated
                                        ? db2lite_msg::data_truncated()
                                        : db2lite_msg::fractional_truncation();
            warning.set_row_number(static_cast<std::int64_t>(row + 1));
            stmt.diag.add(warning, column);
            warned = true;
        }
        return true;
    } catch (db2lite_error& error) {
        error.set_row_number(static_cast<std::int64_t>(row + 1));
        stmt.diag.add(error, column);
        return false;
    }
}

SQLRETURN fetch_rowset(db2lite_odbc_statement& stmt) {
    if (!stmt.result) {
        throw db2lite_msg::invalid_cursor_state();
    }
    stmt.reset_getdata();
    const auto& columns = result_columns(stmt);
    const std::size_t rowset = std::max<SQLULEN>(stmt.row_array_size, 1);
    bool keep_unbound = false;
    if (rowset > 1) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c >= stmt.columns.size() || !stmt.columns[c].bound) {
                keep_unbound = true;
            }
        }
    }
    stmt.rowset_cells.clear();
    std::size_t fetched = 0;
    bool any_warning = false;
    bool any_error = false;
    for (std::size_t r = 0; r < rowset; ++r) {
        if (stmt.max_rows != 0 && stmt.rows_read >= stmt.max_rows) {
            break;
        }
        if (!stmt.result->next()) {
            break;
        }
        ++stmt.rows_read;
        bool warned = false;
        bool failed = false;
        if (stmt.retrieve_data == SQL_RD_ON) {
            for (std::size_t c = 0; c < columns.size() && c < stmt.columns.size(); ++c) {
                const db2lite_column_binding& binding = stmt.columns[c];
                if (!binding.bound) {
                    continue;
                }
                const db2lite_out_buffer out = bound_buffer(stmt, binding, r);
                if (!convert_into(stmt, stmt.result->cell(static_cast<int>(c)), columns[c].type,
                                  out, rowset > 1 ? r : 0, static_cast<SQLINTEGER>(c + 1),
                                  warned)) {
                    failed = true;
                }
            }
        }
        if (keep_unbound) {
            std::vector<db2lite_owned_cell> row;
            row.reserve(columns.size());
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const bool bound = c < stmt.columns.size() && stmt.columns[c].bound;
                row.push_back(bound ? db2lite_owned_cell()
                                    : db2lite_owned_cell(stmt.result->cell(static_cast<int>(c))));
            }
            stmt.rowset_cells.push_back(std::move(row));
        }
        if (stmt.row_status != nullptr) {
            stmt.row_status[r] =
                failed ? SQL_ROW_ERROR : (warned ? SQL_ROW_SUCCESS_WITH_INFO : SQL_ROW_SUCCESS);
        }
        any_warning = any_warning || warned;
        any_error = any_error || failed;
        ++fetched;
    }
    if (stmt.row_status != nullptr) {
        for (std::size_t r = fetched; r < rowset; ++r) {
            stmt.row_status[r] = SQL_ROW_NOROW;
        }
    }
    if (stmt.rows_fetched != nullptr) {
        *stmt.rows_fetched = fetched;
    }
    stmt.rowset_rows = fetched;
    stmt.position = 0;
    stmt.has_row = fetched > 0;
    if (fetched == 0) {
        return SQL_NO_DATA;
    }
    if (any_error && rowset == 1) {
        return SQL_ERROR;
    }
    return any_error || any_warning ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

}  // namespace

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLBindCol(SQLHSTMT handle, SQLUSMALLINT number,
                                            SQLSMALLINT c_type, SQLPOINTER value,
                                            SQLLEN buffer_length, SQLLEN* indicator) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        if (number < 1) {
            throw db2lite_msg::invalid_column_number();
        }
        if (buffer_length < 0) {
            throw db2lite_msg::invalid_string_length();
        }
        if (stmt.columns.size() < number) {
            stmt.columns.resize(number);
        }
        db2lite_column_binding& b = stmt.columns[number - 1];
        if (value == nullptr && indicator == nullptr) {
            b = db2lite_column_binding{};
            return SQL_SUCCESS;
        }
        if (c_type != SQL_C_DEFAULT) {
            db2lite_type any;
            db2lite_odbc_convert::resolve_c_type(c_type, any);
        } else if (stmt.result && number <= stmt.result->columns().size()) {
            c_type = db2lite_odbc_convert::resolve_c_type(c_type,
                                                          stmt.result->columns()[number - 1].type);
        }
        b.bound = true;
        b.c_type = c_type;
        b.value = value;
        b.buffer_length = buffer_length;
        b.indicator = indicator;
        return SQL_SUCCESS;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLFetch(SQLHSTMT handle) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        db2lite_round_trip(*stmt.connection);
        // SQL_C_DEFAULT bindings made before execution take the column's type now.
        if (stmt.result) {
            const auto& columns = stmt.result->columns();
            for (std::size_t c = 0; c < stmt.columns.size() && c < columns.size(); ++c) {
                auto& b = stmt.columns[c];
                if (b.bound && b.c_type == SQL_C_DEFAULT) {
                    b.c_type = db2lite_odbc_convert::resolve_c_type(b.c_type, columns[c].type);
                }
            }
        }
        return fetch_rowset(stmt);
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT handle, SQLSMALLINT orientation, SQLLEN) {
    if (orientation != SQL_FETCH_NEXT) {
        db2lite_odbc_statement* stmt = db2lite_stmt_of(handle);
        if (stmt == nullptr) {
            return SQL_INVALID_HANDLE;
        }
        return db2lite_odbc_call(stmt, []() -> SQLRETURN {
            throw db2lite_msg::cli(146, "HY106", "Fetch type out of range.");
        });
    }
    return SQLFetch(handle);
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLSetPos(SQLHSTMT handle, SQLSETPOSIROW row,
                                           SQLUSMALLINT operation, SQLUSMALLINT) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        if (operation != SQL_POSITION) {
            throw db2lite_msg::driver_not_capable();
        }
        if (!stmt.has_row) {
            throw db2lite_msg::invalid_cursor_state();
        }
        if (row < 1 || row > stmt.rowset_rows) {
            throw db2lite_msg::cli(107, "HY107", "Row value out of range.");
        }
        if (row != 1 && stmt.rowset_cells.empty()) {
            throw db2lite_msg::driver_not_capable();
        }
        stmt.position = row - 1;
        stmt.reset_getdata();
        return SQL_SUCCESS;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLGetData(SQLHSTMT handle, SQLUSMALLINT number,
                                            SQLSMALLINT c_type, SQLPOINTER value, SQLLEN capacity,
                                            SQLLEN* indicator) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        if (!stmt.result || !stmt.has_row) {
            throw db2lite_msg::invalid_cursor_state();
        }
        const auto& columns = result_columns(stmt);
        if (number < 1 || number > columns.size()) {
            throw db2lite_msg::invalid_column_number();
        }
        if (capacity < 0) {
            throw db2lite_msg::invalid_string_length();
        }
        const db2lite_type& type = columns[number - 1].type;
        c_type = db2lite_odbc_convert::resolve_c_type(c_type, type);
        // The value: from the live row, or from the copy kept for a row of a block.
        db2lite_cell cell;
        if (!stmt.rowset_cells.empty()) {
            cell = stmt.rowset_cells[stmt.position][number - 1].view();
            const bool bound = number <= stmt.columns.size() && stmt.columns[number - 1].bound;
            if (bound) {
                throw db2lite_msg::invalid_column_number();
            }
        } else {
            cell = stmt.result->cell(number - 1);
        }
        if (stmt.getdata_column != number) {
            stmt.reset_getdata();
            stmt.getdata_column = number;
        } else if (stmt.getdata_fixed_done) {
            return SQL_NO_DATA;
        }
        if (cell.is_null()) {
            if (stmt.getdata_fixed_done) {
                return SQL_NO_DATA;
            }
            if (indicator == nullptr) {
                throw db2lite_msg::indicator_required();
            }
            *indicator = SQL_NULL_DATA;
            stmt.getdata_fixed_done = true;
            return SQL_SUCCESS;
        }
        if (!db2lite_odbc_convert::is_variable_length(c_type)) {
            db2lite_out_buffer out{c_type, value, capacity, indicator};
            const db2lite_conversion result = db2lite_odbc_convert::convert(cell, type, out);
            stmt.getdata_fixed_done = true;
            if (result == db2lite_conversion::fraction_truncated) {
                stmt.diag.add(db2lite_msg::fractional_truncation());
            }
            return db2lite_success(stmt);
        }
        // Character and binary data can come in pieces: convert once, hand out the rest.
        if (stmt.getdata_offset == 0 && stmt.getdata_bytes.empty()) {
            db2lite_odbc_convert::value_bytes(cell, type, c_type, stmt.getdata_bytes);
        } else if (stmt.getdata_offset >= stmt.getdata_bytes.size()) {
            return SQL_NO_DATA;
        }
        const std::size_t left = stmt.getdata_bytes.size() - stmt.getdata_offset;
        const std::size_t terminator = c_type == SQL_C_WCHAR ? 2 : (c_type == SQL_C_CHAR ? 1 : 0);
        std::size_t room = capacity > static_cast<SQLLEN>(terminator)
                               ? static_cast<std::size_t>(capacity) - terminator
                               : 0;
        if (c_type == SQL_C_WCHAR) {
            room -= room % 2;
            // A surrogate pair stays whole.
            if (room < left && room >= 2) {
                char16_t last;
                std::memcpy(&last, stmt.getdata_bytes.data() + stmt.getdata_offset + room - 2, 2);
                if (last >= 0xD800 && last <= 0xDBFF) {
                    room -= 2;
                }
            }
        }
        const std::size_t n = std::min(room, left);
        if (indicator != nullptr) {
            *indicator = static_cast<SQLLEN>(left);
        }
        if (value != nullptr) {
            std::memcpy(value, stmt.getdata_bytes.data() + stmt.getdata_offset, n);
            if (terminator > 0 && capacity >= static_cast<SQLLEN>(terminator)) {
                std::memset(static_cast<char*>(value) + n, 0, terminator);
            }
        }
        if (value == nullptr && capacity == 0) {
            // A length probe: report, move nothing.
            stmt.diag.add(db2lite_msg::data_truncated());
            return SQL_SUCCESS_WITH_INFO;
        }
        stmt.getdata_offset += n;
        if (n < left) {
            stmt.diag.add(db2lite_msg::data_truncated());
            return SQL_SUCCESS_WITH_INFO;
        }
        // Everything handed out: the next call for this column answers SQL_NO_DATA.
        if (stmt.getdata_bytes.empty()) {
            stmt.getdata_fixed_done = true;
        }
        return SQL_SUCCESS;
    });
}

}  // extern "C"
