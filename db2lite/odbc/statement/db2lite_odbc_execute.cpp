// Preparing and executing statements: the run over the parameter rows, values sent at
// execution (SQLParamData, SQLPutData), the outcome (SQLRowCount), and ending a statement's
// work (SQLCancel, SQLCloseCursor, SQLFreeStmt).
#include <cstring>

#include "odbc/convert/db2lite_odbc_binding.h"
#include "odbc/handles/db2lite_odbc_call.h"
#include "odbc/handles/db2lite_odbc_strings.h"
#include "odbc/statement/db2lite_odbc_parameters.h"

namespace {

void prepare(db2lite_odbc_statement& stmt, const std::string& sql) {
    db2lite_connection& engine = stmt.engine();
    if (stmt.need_data) {
        throw db2lite_msg::function_sequence_error();
    }
    stmt.forget_prepared();
    stmt.prepared = engine.prepare(sql);
}

void set_status(db2lite_odbc_statement& stmt, std::size_t row, SQLUSMALLINT status) {
    if (stmt.param_status != nullptr && row < stmt.paramset_size) {
        stmt.param_status[row] = status;
    }
}

// Runs the prepared statement over every parameter row, once all data is in.
SQLRETURN run(db2lite_odbc_statement& stmt) {
    const int count = stmt.prepared->parameter_count();
    db2lite_odbc_parameters parameters(stmt, count);
    const std::size_t rows = stmt.paramset_size;
    for (std::size_t r = 0; r < rows; ++r) {
        set_status(stmt, r, SQL_PARAM_UNUSED);
    }
    if (stmt.params_processed != nullptr) {
        *stmt.params_processed = 0;
    }
    db2lite_execution execution;
    try {
        execution = stmt.prepared->execute(parameters, stmt.atomic);
    } catch (const db2lite_error& error) {
        // An atomic array fails as a whole: the failing row is the one to report.
        if (error.row_number() > 0) {
            set_status(stmt, static_cast<std::size_t>(error.row_number() - 1), SQL_PARAM_ERROR);
            if (stmt.params_processed != nullptr) {
                *stmt.params_processed = static_cast<SQLULEN>(error.row_number());
            }
        }
        stmt.reset_parameters_state();
        throw;
    }
    stmt.reset_parameters_state();
    for (std::size_t r = 0; r < rows; ++r) {
        if (!parameters.ignored(r)) {
            set_status(stmt, r, SQL_PARAM_SUCCESS);
        }
    }
    for (const auto& error : execution.row_errors) {
        set_status(stmt, static_cast<std::size_t>(error.row_number() - 1), SQL_PARAM_ERROR);
        stmt.diag.add(error);
    }
    for (const auto& warning : execution.warnings) {
        stmt.diag.add(warning);
    }
    if (stmt.params_processed != nullptr) {
        *stmt.params_processed = execution.rows_processed;
    }
    stmt.row_count = execution.row_count;
    stmt.diag.row_count = execution.row_count;
    if (execution.result) {
        stmt.result = std::move(execution.result);
        stmt.row_count = -1;
    }
    if (!execution.row_errors.empty()) {
        return execution.row_errors.size() >= execution.rows_processed ? SQL_ERROR
                                                                       : SQL_SUCCESS_WITH_INFO;
    }
    if (execution.no_data) {
        return stmt.diag.records.empty() ? SQL_NO_DATA : SQL_SUCCESS_WITH_INFO;
    }
    return db2lite_success(stmt);
}

SQLRETURN execute(db2lite_odbc_statement& stmt) {
    stmt.engine();  // a closed connection fails before anything else
    if (!stmt.prepared || stmt.need_data) {
        throw db2lite_msg::function_sequence_error();
    }
    stmt.close_cursor();
    stmt.row_count = -1;
    const int count = stmt.prepared->parameter_count();
    for (int i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(i) >= stmt.params.size() ||
            !stmt.params[static_cast<std::size_t>(i)].bound) {
            throw db2lite_msg::wrong_number_of_parameters();
        }
    }
    if (stmt.paramset_size == 0) {
        throw db2lite_msg::invalid_attribute_value();
    }
    // Values to come with SQLPutData, row by row, parameter by parameter.
    stmt.reset_parameters_state();
    for (std::size_t r = 0; r < stmt.paramset_size; ++r) {
        if (stmt.param_operation != nullptr && stmt.param_operation[r] == SQL_PARAM_IGNORE) {
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const auto& binding = stmt.params[static_cast<std::size_t>(i)];
            const SQLLEN* indicator = db2lite_odbc_params::indicator_address(stmt, binding, r);
            if (indicator != nullptr && db2lite_odbc_params::is_data_at_execution(*indicator)) {
                db2lite_pending_value pending;
                pending.row = r;
                pending.parameter = i;
                stmt.pending.push_back(std::move(pending));
            }
        }
    }
    if (!stmt.pending.empty()) {
        stmt.need_data = true;
        return SQL_NEED_DATA;
    }
    return run(stmt);
}

}  // namespace

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLPrepareW(SQLHSTMT handle, SQLWCHAR* text, SQLINTEGER length) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        prepare(stmt, db2lite_odbc_text::from_wide(text, length));
        return SQL_SUCCESS;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT handle, SQLWCHAR* text,
                                                SQLINTEGER length) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        prepare(stmt, db2lite_odbc_text::from_wide(text, length));
        db2lite_round_trip(*stmt.connection);
        return execute(stmt);
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLExecute(SQLHSTMT handle) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        db2lite_round_trip(*stmt.connection);
        return execute(stmt);
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLParamData(SQLHSTMT handle, SQLPOINTER* token) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        if (!stmt.need_data) {
            throw db2lite_msg::function_sequence_error();
        }
        if (stmt.pending_started) {
            ++stmt.pending_at;
            stmt.pending_started = false;
        }
        if (stmt.pending_at < stmt.pending.size()) {
            const auto& pending = stmt.pending[stmt.pending_at];
            const auto& binding = stmt.params[static_cast<std::size_t>(pending.parameter)];
            if (token != nullptr) {
                *token = db2lite_odbc_params::value_address(stmt, binding, pending.row);
            }
            stmt.pending_started = true;
            return SQL_NEED_DATA;
        }
        stmt.need_data = false;
        return run(stmt);
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLPutData(SQLHSTMT handle, SQLPOINTER data, SQLLEN length) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        if (!stmt.need_data || !stmt.pending_started) {
            throw db2lite_msg::function_sequence_error();
        }
        db2lite_pending_value& pending = stmt.pending[stmt.pending_at];
        const auto& binding = stmt.params[static_cast<std::size_t>(pending.parameter)];
        if (length == SQL_NULL_DATA) {
            if (pending.supplied) {
                throw db2lite_msg::function_sequence_error();
            }
            pending.is_null = true;
            pending.supplied = true;
            return SQL_SUCCESS;
        }
        if (data == nullptr && length != 0) {
            throw db2lite_msg::invalid_argument_value();
        }
        const SQLLEN fixed = db2lite_odbc_binding::c_type_size(binding.c_type);
        std::size_t bytes = 0;
        if (fixed > 0) {
            // Numbers and dates come whole, in one call.
            if (pending.supplied) {
                throw db2lite_msg::cli(135, "HY019",
                                       "Non-character and non-binary data sent in pieces.");
            }
            bytes = static_cast<std::size_t>(fixed);
        } else if (length == SQL_NTS) {
            if (binding.c_type == SQL_C_WCHAR) {
                const auto* units = static_cast<const char16_t*>(data);
                while (units[bytes / 2] != 0) {
                    bytes += 2;
                }
            } else if (binding.c_type == SQL_C_CHAR) {
                bytes = std::strlen(static_cast<const char*>(data));
            } else {
                throw db2lite_msg::invalid_string_length();
            }
        } else if (length < 0) {
            throw db2lite_msg::invalid_string_length();
        } else {
            bytes = static_cast<std::size_t>(length);
        }
        if (pending.is_null) {
            throw db2lite_msg::function_sequence_error();
        }
        pending.bytes.append(static_cast<const char*>(data), bytes);
        pending.supplied = true;
        return SQL_SUCCESS;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLRowCount(SQLHSTMT handle, SQLLEN* count) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        if (count != nullptr) {
            *count = stmt.row_count;
        }
        return SQL_SUCCESS;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLMoreResults(SQLHSTMT handle) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        stmt.close_cursor();
        return SQL_NO_DATA;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLCancel(SQLHSTMT handle) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        // Only a data-at-execution sequence can be waiting; it ends with nothing done.
        stmt.reset_parameters_state();
        return SQL_SUCCESS;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT handle) {
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        if (!stmt.result) {
            throw db2lite_msg::invalid_cursor_state();
        }
        stmt.close_cursor();
        return SQL_SUCCESS;
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT handle, SQLUSMALLINT option) {
    if (option == SQL_DROP) {
        return db2lite_drop_statement(handle);
    }
    return db2lite_statement_call(handle, [&](db2lite_odbc_statement& stmt) -> SQLRETURN {
        switch (option) {
            case SQL_CLOSE:
                stmt.close_cursor();
                stmt.reset_parameters_state();
                return SQL_SUCCESS;
            case SQL_UNBIND:
                stmt.columns.clear();
                return SQL_SUCCESS;
            case SQL_RESET_PARAMS:
                stmt.params.clear();
                return SQL_SUCCESS;
            default:
                throw db2lite_msg::cli(136, "HY092", "Option type out of range.");
        }
    });
}

}  // extern "C"
