#include "db2/rows/db2_cache.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

#include "db2/cli/db2_diagnostics.h"
#include "db2/names/db2_sql_name.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_statement_exception.h"

namespace {

// A row status the driver has not written.
constexpr SQLUSMALLINT status_unset = std::numeric_limits<SQLUSMALLINT>::max();
constexpr std::size_t no_row = std::numeric_limits<std::size_t>::max();

std::string joined_text(const std::vector<db2_diag_record>& records, SQLLEN row_number) {
    std::string text;
    for (const db2_diag_record& record : records) {
        if (row_number == 0 || record.row_number == row_number) {
            text += db2_diag_text(record);
        }
    }
    return text;
}

// The error of one row of an array (its 1-based number), or of the whole execution for 0:
// the texts of the records that name it, or of all of them when none does.
db2_exception row_error(const std::vector<db2_diag_record>& records, SQLLEN row_number) {
    std::vector<db2_diag_record> own;
    for (const db2_diag_record& record : records) {
        if (row_number == 0 || record.row_number == row_number) {
            own.push_back(record);
        }
    }
    const std::vector<db2_diag_record>& chosen = own.empty() ? records : own;
    std::string text = joined_text(chosen, 0);
    return db2_exception(text.empty() ? std::string("Unknown exception") : std::move(text),
                         db2_error_state(chosen));
}

// A failure that no other row of the statement can escape.
[[noreturn]] void raise_statement_failure(const db2_exception& error) {
    TK_TRACE(3, "The statement failed (SQLSTATE %s): %s", error.sqlstate().c_str(), error.what());
    throw udb_statement_exception(error.message());
}

}  // namespace

db2_cache::db2_cache(std::size_t rows)
    : rows_(std::max<std::size_t>(rows, 1)),
      bound_bank_(no_row),
      fetch_rows_(rows_),
      row_status_(rows_, status_unset),
      record_numbers_(rows_, 0),
      pieces_(1),
      first_get_data_column_(0) {}

db2_cache::~db2_cache() {
    if (insert_statement_ != SQL_NULL_HSTMT) {
        SQLFreeStmt(insert_statement_, SQL_RESET_PARAMS);
        SQLFreeHandle(SQL_HANDLE_STMT, insert_statement_);
    }
}

void db2_cache::set_rows(std::size_t rows) noexcept {
    rows_ = std::max<std::size_t>(rows, 1);
}

void db2_cache::allocate(const udb_schema& schema, const std::vector<SQLSMALLINT>& sql_types,
                         const std::vector<std::uint32_t>& lengths, std::size_t banks) {
    TK_TRACE(1, "db2_cache::allocate");
    release_columns();
    const std::size_t bytes_per_row = row_bytes(schema, sql_types, lengths);
    if (rows_ > rows_per_batch) {
        limit_rows(bytes_per_row);
    }
    const bool small_blocks = banks * rows_ * bytes_per_row <= many_banks_bytes;
    banks_ = std::max<std::size_t>(small_blocks ? banks : std::min<std::size_t>(banks, 3), 1);
    pieces_.assign(banks_, db2_pieces());
    row_status_.assign(rows_, status_unset);
    record_numbers_.assign(rows_ * banks_, 0);
    bound_bank_ = no_row;
    columns_.reserve(schema.size());
    for (std::size_t i = 0; i < schema.size(); ++i) {
        const t_ftd& field = schema[i];
        const SQLSMALLINT sql_type = i < sql_types.size() ? sql_types[i] : SQL_WVARCHAR;
        const std::uint32_t length = i < lengths.size() ? lengths[i] : field.size;
        columns_.push_back(std::make_unique<db2_cache_column>(
            pieces_.front(), i, field.name, length, sql_type, field.type_detail, rows_, banks_));
    }
    first_get_data_column_ = columns_.size();
    fetch_rows_ = rows_;
}

std::size_t db2_cache::row_bytes(const udb_schema& schema,
                                 const std::vector<SQLSMALLINT>& sql_types,
                                 const std::vector<std::uint32_t>& lengths) {
    std::size_t bytes = 0;
    db2_pieces unused;
    for (std::size_t i = 0; i < schema.size(); ++i) {
        const t_ftd& field = schema[i];
        const db2_cache_column probe(
            unused, i, field.name, i < lengths.size() ? lengths[i] : field.size,
            i < sql_types.size() ? sql_types[i] : SQL_WVARCHAR, field.type_detail, 1);
        bytes += probe.element_size() + sizeof(SQLLEN);
    }
    return bytes;
}

void db2_cache::limit_rows(std::size_t bytes_per_row) {
    const std::size_t fitting =
        std::max<std::size_t>(max_block_bytes / std::max<std::size_t>(bytes_per_row, 1), 1);
    if (fitting < rows_) {
        TK_TRACE(3,
                 "Rows of %d bytes go in arrays of %d rows, not %d: a larger array would take "
                 "more than %d MB",
                 static_cast<int>(bytes_per_row), static_cast<int>(fitting),
                 static_cast<int>(rows_), static_cast<int>(max_block_bytes >> 20));
        rows_ = fitting;
    }
}

void db2_cache::release_columns() noexcept {
    columns_.clear();
}

std::u16string db2_cache::insert_sql(const std::u16string& table) const {
    std::u16string sql = u"INSERT INTO ";
    db2_append_quoted(sql, table);
    sql += u'(';
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i != 0) {
            sql += u", ";
        }
        db2_append_quoted(sql, columns_[i]->name());
    }
    sql += u") VALUES (";
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        sql += i == 0 ? u"?" : u", ?";
    }
    sql += u')';
    return sql;
}

void db2_cache::prepare_insert(SQLHDBC connection, const std::u16string& table) {
    db2_check_err(SQLAllocHandle(SQL_HANDLE_STMT, connection, &insert_statement_), SQL_HANDLE_DBC,
                  connection);
    try {
        const std::u16string sql = insert_sql(table);
        db2_check_err(SQLPrepareW(insert_statement_, db2_sqlw(sql), SQL_NTS), SQL_HANDLE_STMT,
                      insert_statement_);
        set_paramset_size(rows_);
        TK_TRACE(2, "db2_cache::prepare_insert: arrays of %d rows", static_cast<int>(rows_));
        db2_check_err(SQLSetStmtAttrW(insert_statement_, SQL_ATTR_PARAM_BIND_TYPE,
                                      db2_attr_value(SQL_PARAM_BIND_BY_COLUMN), SQL_IS_UINTEGER),
                      SQL_HANDLE_STMT, insert_statement_);
        // A driver that cannot execute arrays row by row executes them as one unit.
        atomic_arrays_ =
            !ask_non_atomic_ ||
            SQLSetStmtAttrW(insert_statement_, SQL_ATTR_PARAMOPT_ATOMIC,
                            db2_attr_value(SQL_ATOMIC_NO), SQL_IS_INTEGER) != SQL_SUCCESS;
        TK_TRACE(2, "db2_cache::prepare_insert: arrays are executed %s",
                 atomic_arrays_ ? "as one unit" : "row by row");
        db2_check_err(
            SQLSetStmtAttrW(insert_statement_, SQL_ATTR_PARAM_STATUS_PTR, row_status_.data(), 0),
            SQL_HANDLE_STMT, insert_statement_);
        db2_check_err(
            SQLSetStmtAttrW(insert_statement_, SQL_ATTR_PARAMS_PROCESSED_PTR, &rows_processed_, 0),
            SQL_HANDLE_STMT, insert_statement_);
        bind_parameters(0);
    } catch (const tk_exception& e) {
        SQLFreeHandle(SQL_HANDLE_STMT, insert_statement_);
        insert_statement_ = SQL_NULL_HSTMT;
        paramset_size_ = 0;
        // No row of the table could be inserted: a failure of the table, not of a record.
        if (e.level() == tk_exception::level_error) {
            throw tk_exception(e.message(), tk_exception::level_error);
        }
        throw;
    }
}

void db2_cache::bind_parameters(std::size_t bank) {
    bound_bank_ = no_row;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        columns_[i]->bind_parameter(insert_statement_, static_cast<SQLUSMALLINT>(i + 1), bank);
    }
    bound_bank_ = bank;
}

void db2_cache::set_paramset_size(std::size_t count) {
    if (count == paramset_size_) {
        return;
    }
    db2_check_err(SQLSetStmtAttrW(insert_statement_, SQL_ATTR_PARAMSET_SIZE, db2_attr_value(count),
                                  SQL_IS_UINTEGER),
                  SQL_HANDLE_STMT, insert_statement_);
    paramset_size_ = count;
}

void db2_cache::store_row(std::size_t row, const udb_record& record, std::int32_t record_number) {
    if (record.size() != columns_.size()) {
        // Every record of the table has the same shape: this fails the table, not a record.
        throw tk_exception("The record has " + std::to_string(record.size()) +
                               " values for a table of " + std::to_string(columns_.size()) +
                               " columns.",
                           tk_exception::level_error);
    }
    db2_pieces& pieces = pieces_[row / rows_];
    const std::size_t pieces_before = pieces.size();
    try {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            columns_[i]->write(row, record[i]);
        }
    } catch (...) {
        pieces.drop_from(pieces_before);
        throw;
    }
    record_numbers_[row] = record_number;
}

void db2_cache::discard_rows(std::size_t bank) noexcept {
    pieces_[bank].clear();
}

const db2_cache::piece& db2_cache::next_piece(std::size_t bank, SQLPOINTER token,
                                              std::size_t& cursor, std::size_t only_row) {
    db2_pieces& pieces = pieces_[bank];
    // A driver may name the row it wants by the address of that row's slot; one that names
    // only the column's buffer gets the pieces in the order they were stored.
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const db2_cache_column& column = *columns_[c];
        if (!column.is_large_object() || !column.holds(token)) {
            continue;
        }
        const std::size_t row = column.row_of(token);
        if (row == bank * rows_ && only_row == no_row) {
            break;
        }
        std::int32_t index = -1;
        std::memcpy(&index, column.slot(row), sizeof index);
        if (index >= 0 && static_cast<std::size_t>(index) < pieces.size() &&
            pieces[index].row == row && pieces[index].column == c) {
            cursor = static_cast<std::size_t>(index) + 1;
            return pieces[index];
        }
        break;
    }
    while (cursor < pieces.size() && only_row != no_row && pieces[cursor].row != only_row) {
        ++cursor;
    }
    if (cursor >= pieces.size()) {
        // The driver asks for more large values than the rows hold.
        throw tk_mail_assertion("db2_recs", __LINE__);
    }
    return pieces[cursor++];
}

db2_cache::execution db2_cache::run_execution(std::size_t bank, std::size_t only_row) {
    SQLRETURN code = SQLExecute(insert_statement_);
    if (code != SQL_NEED_DATA) {
        return execution{code, std::nullopt};
    }
    std::size_t cursor = 0;
    SQLPOINTER token = nullptr;
    code = SQLParamData(insert_statement_, &token);
    while (code == SQL_NEED_DATA) {
        const piece& next = next_piece(bank, token, cursor, only_row);
        const SQLRETURN put =
            SQLPutData(insert_statement_, pieces_[bank].data(next), next.put_length);
        if (put != SQL_SUCCESS) {
            db2_exception error =
                row_error(db2_read_diagnostics(SQL_HANDLE_STMT, insert_statement_), 0);
            SQLCancel(insert_statement_);
            return execution{SQL_ERROR, std::move(error)};
        }
        code = SQLParamData(insert_statement_, &token);
    }
    return execution{code, std::nullopt};
}

void db2_cache::execute_batch(std::size_t count, std::vector<db2_refused_row>& refused,
                              std::size_t bank) {
    if (!insert_prepared() || count == 0) {
        return;
    }
    struct forget_pieces {
        db2_cache& cache;
        std::size_t bank;
        ~forget_pieces() { cache.discard_rows(bank); }
    } forget{*this, bank};

    if (bound_bank_ != bank) {
        bind_parameters(bank);
    }
    set_paramset_size(count);
    std::fill(row_status_.begin(), row_status_.begin() + static_cast<std::ptrdiff_t>(count),
              status_unset);
    rows_processed_ = 0;
    ++executions_;
    last_execution_rows_ = count;
    const execution result = run_execution(bank, no_row);
    if (result.code == SQL_SUCCESS) {
        rows_landed_ += count;
        return;
    }
    const std::size_t first = bank * rows_;
    std::vector<std::size_t> alone;
    const auto every_row_alone = [&] {
        alone.resize(count);
        std::iota(alone.begin(), alone.end(), first);
        execute_rows_alone(bank, alone, refused);
    };
    if (result.put_error) {
        if (!result.put_error->about_row_values()) {
            raise_statement_failure(*result.put_error);
        }
        // The array never ran: every row goes again by itself.
        every_row_alone();
        return;
    }
    const std::vector<db2_diag_record> records =
        db2_read_diagnostics(SQL_HANDLE_STMT, insert_statement_, true);
    if (atomic_arrays_) {
        if (result.code == SQL_SUCCESS_WITH_INFO) {
            TK_TRACE(3, "%s", joined_text(records, 0).c_str());
            rows_landed_ += count;
            return;
        }
        const db2_exception error = row_error(records, 0);
        if (result.code != SQL_ERROR || !error.about_row_values()) {
            raise_statement_failure(error);
        }
        // The server rolled the whole array back because of a row's values.
        every_row_alone();
        return;
    }
    const auto statuses_end = row_status_.begin() + static_cast<std::ptrdiff_t>(count);
    const bool statuses_written =
        std::any_of(row_status_.begin(), statuses_end,
                    [](SQLUSMALLINT status) { return status != status_unset; });
    if (!statuses_written) {
        if (result.code == SQL_SUCCESS_WITH_INFO) {
            TK_TRACE(3, "%s", joined_text(records, 0).c_str());
            rows_landed_ += count;
            return;
        }
        // Nothing says which rows went in: a failure of the execution, not of a row.
        raise_statement_failure(row_error(records, 0));
    }
    const bool some_row_ran = std::any_of(row_status_.begin(), statuses_end, [](SQLUSMALLINT s) {
        return s == SQL_PARAM_SUCCESS || s == SQL_PARAM_SUCCESS_WITH_INFO || s == SQL_PARAM_ERROR ||
               s == SQL_PARAM_DIAG_UNAVAILABLE;
    });
    if (!some_row_ran && result.code == SQL_ERROR) {
        // The execution failed before any row: unless a row's values are to blame, the rows
        // would fail again one by one.
        const db2_exception error = row_error(records, 0);
        if (!error.about_row_values()) {
            raise_statement_failure(error);
        }
    }
    const bool rows_numbered = std::any_of(
        records.begin(), records.end(), [](const db2_diag_record& r) { return r.row_number > 0; });
    std::optional<db2_exception> statement_failure;
    for (std::size_t row = 0; row < count; ++row) {
        switch (row_status_[row]) {
            case SQL_PARAM_SUCCESS:
            case SQL_PARAM_SUCCESS_WITH_INFO:
                ++rows_landed_;
                break;
            case SQL_PARAM_ERROR:
            case SQL_PARAM_DIAG_UNAVAILABLE: {
                db2_exception error =
                    row_error(records, rows_numbered ? static_cast<SQLLEN>(row + 1) : 0);
                if (!error.about_row_values()) {
                    if (!statement_failure) {
                        statement_failure = std::move(error);
                    }
                    break;
                }
                refused.push_back(db2_refused_row{record_numbers_[first + row], std::move(error)});
                break;
            }
            default:
                // Not processed: the row was neither inserted nor refused.
                alone.push_back(first + row);
                break;
        }
    }
    if (statement_failure) {
        raise_statement_failure(*statement_failure);
    }
    if (!alone.empty()) {
        execute_rows_alone(bank, alone, refused);
    }
}

void db2_cache::execute_rows_alone(std::size_t bank, const std::vector<std::size_t>& rows,
                                   std::vector<db2_refused_row>& refused) {
    TK_TRACE(2, "db2_cache::execute_rows_alone(%d)", static_cast<int>(rows.size()));
    struct restore_arrays {
        db2_cache& cache;
        std::size_t bank;
        ~restore_arrays() {
            try {
                cache.bind_parameters(bank);
            } catch (...) {
                // The next execution reports a statement that cannot be bound.
                TK_TRACE(3, "db2_cache: the parameter arrays could not be bound again");
            }
        }
    } restore{*this, bank};

    set_paramset_size(1);
    for (const std::size_t row : rows) {
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            columns_[c]->bind_parameter_row(insert_statement_, static_cast<SQLUSMALLINT>(c + 1),
                                            row);
        }
        row_status_[0] = status_unset;
        ++rows_executed_alone_;
        execution result = run_execution(bank, row);
        if (result.code == SQL_SUCCESS || result.code == SQL_SUCCESS_WITH_INFO) {
            ++rows_landed_;
            continue;
        }
        db2_exception error =
            result.put_error
                ? std::move(*result.put_error)
                : row_error(db2_read_diagnostics(SQL_HANDLE_STMT, insert_statement_), 0);
        if (!error.about_row_values()) {
            // The rows after this one would meet the same failure, one by one.
            raise_statement_failure(error);
        }
        refused.push_back(db2_refused_row{record_numbers_[row], std::move(error)});
    }
}

void db2_cache::bind(SQLHSTMT statement) {
    TK_TRACE(1, "db2_cache::bind");
    first_get_data_column_ = columns_.size();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i]->is_large_object()) {
            first_get_data_column_ = i;
            break;
        }
    }
    // Values read with SQLGetData belong to the current row of the cursor: one row a block.
    fetch_rows_ = first_get_data_column_ < columns_.size() ? 1 : rows_;
    db2_check_err(SQLSetStmtAttrW(statement, SQL_ATTR_ROW_ARRAY_SIZE, db2_attr_value(fetch_rows_),
                                  SQL_IS_UINTEGER),
                  SQL_HANDLE_STMT, statement);
    db2_check_err(SQLSetStmtAttrW(statement, SQL_ATTR_ROW_BIND_TYPE,
                                  db2_attr_value(SQL_BIND_BY_COLUMN), SQL_IS_UINTEGER),
                  SQL_HANDLE_STMT, statement);
    for (std::size_t i = 0; i < first_get_data_column_; ++i) {
        columns_[i]->bind_column(statement, static_cast<SQLUSMALLINT>(i + 1));
    }
}

void db2_cache::get_data_columns(SQLHSTMT statement, std::size_t row) {
    for (std::size_t i = first_get_data_column_; i < columns_.size(); ++i) {
        columns_[i]->get_data(statement, static_cast<SQLUSMALLINT>(i + 1), row);
    }
}
