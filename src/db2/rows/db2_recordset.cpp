#include "db2/rows/db2_recordset.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "db2/cli/db2_connection.h"
#include "db2/ddl/db2_types.h"
#include "db2/names/db2_sql_name.h"
#include "db2/rows/db2_batch_writer.h"
#include "tk/text/tk_code_page.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_row_error_sink.h"
#include "udb/udb_statement_exception.h"

namespace {

// Catalog names are at most 128 characters; a column's default text can be long.
constexpr std::size_t name_capacity = 129;
constexpr std::size_t default_capacity = 4001;
constexpr std::size_t described_name_capacity = 258;
// Blocks of rows between the reading and the sending thread when they are small.
constexpr std::size_t pipeline_banks = 8;

std::int32_t date_kind_of_subcode(SQLSMALLINT subcode) {
    switch (subcode) {
        case SQL_CODE_TIMESTAMP:
            return 1;
        case SQL_CODE_DATE:
            return 2;
        case SQL_CODE_TIME:
            return 3;
        default:
            return 0;
    }
}

std::uint32_t clamp_size(SQLULEN size) {
    return size > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(size);
}

// What SQLDescribeColW tells of one result column.
struct described_column {
    std::u16string name;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
};

std::vector<described_column> describe_result(const db2_statement& statement) {
    const SQLHSTMT h = statement.handle();
    SQLSMALLINT count = 0;
    statement.check(SQLNumResultCols(h, &count));
    std::vector<described_column> columns(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        described_column& column = columns[i];
        SQLWCHAR name[described_name_capacity] = {};
        SQLSMALLINT name_length = 0;
        statement.check(SQLDescribeColW(h, static_cast<SQLUSMALLINT>(i + 1), name,
                                        described_name_capacity, &name_length, &column.type,
                                        &column.size, &column.digits, &column.nullable));
        column.name = db2_u16(name);
    }
    return columns;
}

}  // namespace

db2_recordset::db2_recordset(db2_connection& connection, const std::u16string& schema,
                             udb_row_error_sink* sink, const std::u16string& table,
                             std::int32_t flags)
    : udb_recordset(table, true),
      connection_(connection),
      cache_(db2_cache::rows_per_batch),
      schema_name_(schema),
      sink_(sink) {
    TK_WTRACE(2, u"db2_recordset::db2_recordset(%s)", name_.c_str());
    read_statement_ = std::make_unique<db2_statement>(connection_.handle());
    init_schema();
    if (!schema_.empty()) {
        record_count_ = connection_.get_records_count(db2_qualified(schema_name_, name_));
        TK_TRACE(2, "Got %d records", static_cast<int>(record_count_));
    } else {
        TK_TRACE(2, "Empty table");
    }
    init_cursor();
    if ((flags & db2_open_created) != 0) {
        deinit_cursor();
    }
}

db2_recordset::db2_recordset(db2_connection& connection, const std::u16string& schema,
                             udb_row_error_sink* sink, const std::u16string& name,
                             const std::u16string& query, std::int32_t)
    : udb_recordset(name, query, true),
      connection_(connection),
      cache_(db2_cache::rows_per_batch),
      schema_name_(schema),
      sink_(sink) {
    TK_WTRACE(2, u"db2_recordset::db2_recordset(%s)", name_.c_str());
    read_statement_ = std::make_unique<db2_statement>(connection_.handle());
    read_statement_->check(
        SQLSetStmtAttrW(read_statement_->handle(), SQL_ATTR_ROWS_FETCHED_PTR, &rows_fetched_, 0));
    read_statement_->exec_direct(query_);
    describe_query_columns();
}

db2_recordset::~db2_recordset() {
    try {
        if (writer_ && !abandoned_) {
            // Arrays handed over before the copy ended without a flush go as they would
            // have gone; what they found only reaches the trace log.
            while (writer_->pending() > 0) {
                db2_batch_writer::result sent = writer_->collect_oldest();
                trace_refused(sent.refused);
                if (sent.failure) {
                    abandon_unsent();
                    std::rethrow_exception(sent.failure);
                }
            }
        }
        writer_.reset();
        if (abandoned_) {
            row_index_ = -1;
        }
        if (row_index_ >= 0) {
            const auto count = static_cast<std::size_t>(row_index_ + 1);
            row_index_ = -1;
            TK_WTRACE(3,
                      u"%d rows of table %s were not flushed; they are sent as the table is "
                      u"released",
                      static_cast<int>(count), name_.c_str());
            std::vector<db2_refused_row> refused;
            cache_.execute_batch(count, refused, fill_bank_);
            trace_refused(refused);
        }
    } catch (const std::exception& e) {
        TK_TRACE(3, "The last rows of table %s could not be sent: %s",
                 tk_wide_to_ansi(name_).c_str(), e.what());
    } catch (...) {
        TK_TRACE(3, "The last rows of table %s could not be sent", tk_wide_to_ansi(name_).c_str());
    }
    try {
        enable_all_identities();
    } catch (const std::exception& e) {
        TK_TRACE(3, "The identity of table %s could not be restored: %s",
                 tk_wide_to_ansi(name_).c_str(), e.what());
    } catch (...) {
        TK_TRACE(3, "The identity of table %s could not be restored",
                 tk_wide_to_ansi(name_).c_str());
    }
    deinit_cursor();
}

// ---- reading ------------------------------------------------------------------------

void db2_recordset::init_schema() {
    TK_TRACE(2, "db2_recordset::init_schema");
    db2_statement statement(connection_.handle());
    static const std::u16string every_column = u"%";
    statement.check(SQLColumnsW(statement.handle(), nullptr, 0, db2_sqlw(schema_name_), SQL_NTS,
                                db2_sqlw(name_), SQL_NTS, db2_sqlw(every_column), SQL_NTS));
    SQLWCHAR schema[name_capacity] = {};
    SQLWCHAR table[name_capacity] = {};
    SQLWCHAR column[name_capacity] = {};
    std::vector<SQLWCHAR> default_text(default_capacity, 0);
    SQLSMALLINT data_type = 0;
    SQLINTEGER column_size = 0;
    SQLINTEGER buffer_length = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    SQLSMALLINT sql_data_type = 0;
    SQLSMALLINT subcode = 0;
    SQLLEN schema_ind = 0, table_ind = 0, column_ind = 0, type_ind = 0, length_ind = 0;
    SQLLEN size_ind = 0;
    SQLLEN digits_ind = 0, nullable_ind = 0, default_ind = 0, sql_type_ind = 0, subcode_ind = 0;
    const SQLHSTMT h = statement.handle();
    statement.check(SQLBindCol(h, 2, SQL_C_WCHAR, schema, sizeof schema, &schema_ind));
    statement.check(SQLBindCol(h, 3, SQL_C_WCHAR, table, sizeof table, &table_ind));
    statement.check(SQLBindCol(h, 4, SQL_C_WCHAR, column, sizeof column, &column_ind));
    statement.check(SQLBindCol(h, 5, SQL_C_SSHORT, &data_type, 0, &type_ind));
    statement.check(SQLBindCol(h, 7, SQL_C_SLONG, &column_size, 0, &size_ind));
    statement.check(SQLBindCol(h, 8, SQL_C_SLONG, &buffer_length, 0, &length_ind));
    statement.check(SQLBindCol(h, 9, SQL_C_SSHORT, &digits, 0, &digits_ind));
    statement.check(SQLBindCol(h, 11, SQL_C_SSHORT, &nullable, 0, &nullable_ind));
    statement.check(SQLBindCol(h, 13, SQL_C_WCHAR, default_text.data(),
                               static_cast<SQLLEN>(default_text.size() * sizeof(SQLWCHAR)),
                               &default_ind));
    statement.check(SQLBindCol(h, 14, SQL_C_SSHORT, &sql_data_type, 0, &sql_type_ind));
    statement.check(SQLBindCol(h, 15, SQL_C_SSHORT, &subcode, 0, &subcode_ind));
    for (;;) {
        const SQLRETURN code = SQLFetch(h);
        if (code == SQL_NO_DATA) {
            break;
        }
        statement.check(code);
        // The schema and table arguments are patterns: "_" matches any character.
        if (schema_ind == SQL_NULL_DATA || table_ind == SQL_NULL_DATA ||
            schema_name_ != db2_u16(schema) || name_ != db2_u16(table)) {
            continue;
        }
        const SQLSMALLINT type = type_ind == SQL_NULL_DATA ? 0 : data_type;
        const std::uint32_t buffer_size = length_ind == SQL_NULL_DATA || buffer_length < 0
                                              ? 0
                                              : static_cast<std::uint32_t>(buffer_length);
        const std::uint32_t length = size_ind == SQL_NULL_DATA || column_size < 0
                                         ? buffer_size
                                         : static_cast<std::uint32_t>(column_size);
        // The model counts text in characters: the buffer length counts bytes, two for each
        // character of a graphic column, and would let twice as long a source "conform".
        const std::uint32_t size = db2_is_character_sql_type(type) ? length : buffer_size;
        const bool not_null = nullable_ind == SQL_NULL_DATA || nullable != SQL_NULLABLE;
        ole_variant def_value;
        if (default_ind != SQL_NULL_DATA) {
            def_value = ole_variant(std::u16string(db2_u16(default_text.data())));
        }
        const std::int32_t detail =
            subcode_ind == SQL_NULL_DATA ? 0 : date_kind_of_subcode(subcode);
        schema_.add(std::make_unique<t_ftd>(
            size, std::u16string(column_ind == SQL_NULL_DATA ? u"" : db2_u16(column)),
            get_vartype(type), not_null, false, std::move(def_value), detail));
        sql_types_.push_back(type);
        column_lengths_.push_back(length);
    }
    TK_TRACE(2, "Got %d columns", static_cast<int>(schema_.size()));
}

void db2_recordset::init_cursor() {
    TK_TRACE(2, "db2_recordset::init_cursor");
    std::u16string sql = u"SELECT ";
    for (std::size_t i = 0; i < schema_.size(); ++i) {
        if (i != 0) {
            sql += u", ";
        }
        if (sql_types_[i] == SQL_XML) {
            sql += u"XML2CLOB(";
            db2_append_quoted(sql, schema_[i].name);
            sql += u')';
        } else {
            db2_append_quoted(sql, schema_[i].name);
        }
    }
    sql += u" FROM ";
    sql += db2_qualified(schema_name_, name_);
    TK_WTRACE(1, u"Executing query: %s", sql.c_str());
    const SQLHSTMT h = read_statement_->handle();
    read_statement_->check(SQLSetStmtAttrW(h, SQL_ATTR_ROWS_FETCHED_PTR, &rows_fetched_, 0));
    read_statement_->exec_direct(sql);
    const std::vector<described_column> columns = describe_result(*read_statement_);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        SQLLEN auto_unique = 0;
        SQLLEN precision = 0;
        SQLLEN scale = 0;
        read_statement_->check(SQLColAttributeW(h, number, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0,
                                                nullptr, &auto_unique));
        read_statement_->check(
            SQLColAttributeW(h, number, SQL_DESC_PRECISION, nullptr, 0, nullptr, &precision));
        read_statement_->check(
            SQLColAttributeW(h, number, SQL_DESC_SCALE, nullptr, 0, nullptr, &scale));
        if (!schema_.has_field(columns[i].name)) {
            continue;
        }
        t_ftd& field = schema_.find_field(columns[i].name);
        if (auto_unique == SQL_TRUE) {
            field.b_identity = true;
        }
        if (field.vartype != VT_DATE) {
            field.type_detail =
                static_cast<std::int32_t>((scale & 0xFF) | ((precision & 0xFF) << 8));
        }
    }
}

void db2_recordset::describe_query_columns() {
    for (const described_column& column : describe_result(*read_statement_)) {
        const std::int32_t detail =
            static_cast<std::int32_t>((column.digits & 0xFF) | ((column.size & 0x7FFFFF) << 8));
        schema_.add(
            std::make_unique<t_ftd>(clamp_size(column.size), column.name, get_vartype(column.type),
                                    column.nullable != SQL_NULLABLE, false, ole_variant(), detail));
        sql_types_.push_back(column.type);
        column_lengths_.push_back(clamp_size(column.size));
    }
}

void db2_recordset::deinit_cursor() noexcept {
    TK_TRACE(1, "db2_recordset::deinit_cursor");
    read_statement_.reset();
}

void db2_recordset::reset() {
    TK_TRACE(1, "db2_recordset::reset");
    if (eof_ || cache_.allocated()) {
        return;
    }
    if (!read_statement_) {
        // The cursor was closed (a table opened to be written): there is nothing to read.
        eof_ = true;
        return;
    }
    cache_.allocate(schema_, sql_types_, column_lengths_);
    cache_.bind(read_statement_->handle());
    next();
}

void db2_recordset::fetch_block() {
    const SQLHSTMT h = read_statement_->handle();
    const SQLRETURN code = SQLFetch(h);
    if (code == SQL_NO_DATA) {
        eof_ = true;
        return;
    }
    read_statement_->check(code);
    if (rows_fetched_ == 0) {
        eof_ = true;
        return;
    }
    current_row_ = 0;
    cache_.get_data_columns(h, 0);
}

void db2_recordset::next() {
    TK_TRACE(1, "db2_recordset::next");
    if (!cache_.allocated()) {
        throw tk_mail_assertion("db2_recs", __LINE__);
    }
    if (eof_ || !read_statement_) {
        eof_ = true;
        return;
    }
    if (current_row_ >= 0 && current_row_ + 1 < static_cast<std::int64_t>(rows_fetched_)) {
        ++current_row_;
        return;
    }
    fetch_block();
}

bool db2_recordset::is_eof() {
    TK_TRACE(1, "db2_recordset::is_eof(%d)", eof_ ? 1 : 0);
    return eof_;
}

void db2_recordset::build_record() {
    record_.clear();
    record_.reserve(schema_.size());
    for (const t_ftd* field : schema_) {
        record_.add(std::make_unique<udb_field>(std::make_shared<const std::u16string>(field->name),
                                                field->size, ole_variant(), field->b_not_null,
                                                field->b_identity));
    }
}

udb_record* db2_recordset::get_item() {
    TK_TRACE(1, "db2_recordset::get_item");
    if (eof_ || current_row_ < 0 || current_row_ >= static_cast<std::int64_t>(rows_fetched_) ||
        !cache_.allocated()) {
        return nullptr;
    }
    if (record_.size() != schema_.size()) {
        build_record();
    }
    for (std::size_t i = 0; i < schema_.size(); ++i) {
        cache_.column(i).read(static_cast<std::size_t>(current_row_), record_[i].value());
    }
    return &record_;
}

// ---- writing ------------------------------------------------------------------------

void db2_recordset::start_insert() {
    try {
        deinit_cursor();
        disable_all_identities();
        cache_.set_rows(write_.array_size);
        // A few blocks: one filled while the others are sent; memory stays that of a few
        // arrays whatever the table's size.
        cache_.allocate(schema_, sql_types_, column_lengths_,
                        write_.pipelined ? pipeline_banks : 1);
        cache_.prepare_insert(connection_.handle(), name_);
    } catch (const tk_exception& e) {
        // Without identities switched off or a prepared INSERT no row can go in: a
        // failure of the table, reported once, not of this record.
        if (e.level() != tk_exception::level_error) {
            throw;
        }
        throw udb_statement_exception(e.message());
    }
    if (write_.pipelined) {
        writer_ = std::make_unique<db2_batch_writer>(cache_);
    }
    insert_started_ = true;
}

void db2_recordset::append_record(const udb_record& record) {
    TK_TRACE(1, "db2_recordset::append_record");
    if (!insert_started_) {
        start_insert();
    } else if (!identities_disabled_) {
        // Rows appended after a flush: the identities it restored are switched off again.
        const bool has_identity = std::any_of(schema_.begin(), schema_.end(),
                                              [](const t_ftd* f) { return f->b_identity; });
        if (has_identity) {
            disable_all_identities();
        }
    }
    ++appended_;
    if (row_index_ + 1 >= static_cast<std::int64_t>(cache_.rows())) {
        send_rows(cache_.rows());
    }
    try {
        cache_.store_row(fill_bank_ * cache_.rows() + static_cast<std::size_t>(row_index_ + 1),
                         record, appended_);
    } catch (...) {
        // This row's refusal is told after what became of the rows before it.
        settle();
        throw;
    }
    ++row_index_;
}

void db2_recordset::send_rows(std::size_t count) {
    if (!writer_) {
        send_now(count);
        return;
    }
    row_index_ = -1;
    writer_->submit(fill_bank_, count);
    fill_bank_ = (fill_bank_ + 1) % cache_.banks();
    if (writer_->pending() >= cache_.banks()) {
        // The next block to fill is the oldest one handed over. Reading waits until half
        // the blocks are sent, not one: waking a thread costs more than a block's rows.
        writer_->await_sent((cache_.banks() + 1) / 2);
        do {
            collect_one();
        } while (writer_->pending() > 0 && writer_->oldest_ended());
    }
}

void db2_recordset::collect_one() {
    db2_batch_writer::result sent = writer_->collect_oldest();
    if (sent.failure) {
        // No later row goes; the rows refused before the statement failed are still told.
        abandon_unsent();
        try {
            std::rethrow_exception(sent.failure);
        } catch (const udb_statement_exception&) {
            if (sink_ != nullptr) {
                report(sent.refused);
            } else {
                trace_refused(sent.refused);
            }
            throw;
        }
    }
    report(sent.refused);
}

void db2_recordset::settle() {
    while (writer_ && writer_->pending() > 0) {
        collect_one();
    }
}

void db2_recordset::abandon_unsent() noexcept {
    abandoned_ = true;
    if (writer_) {
        writer_->discard_pending();
    }
    row_index_ = -1;
    for (std::size_t bank = 0; bank < cache_.banks(); ++bank) {
        cache_.discard_rows(bank);
    }
}

void db2_recordset::send_now(std::size_t count) {
    std::vector<db2_refused_row> refused;
    row_index_ = -1;
    try {
        cache_.execute_batch(count, refused, fill_bank_);
    } catch (const udb_statement_exception&) {
        // The rows refused for their values before the statement failed are still told.
        if (sink_ != nullptr) {
            report(refused);
        } else {
            trace_refused(refused);
        }
        throw;
    }
    report(refused);
}

void db2_recordset::report(std::vector<db2_refused_row>& refused) {
    if (refused.empty()) {
        return;
    }
    if (sink_ != nullptr) {
        try {
            for (const db2_refused_row& row : refused) {
                sink_->on_refused_row(name_, row.record_number, row.error);
            }
        } catch (...) {
            // The error policy ended the copy here: rows read after these are not sent.
            if (writer_) {
                abandon_unsent();
            }
            throw;
        }
        return;
    }
    trace_refused(refused);
    throw refused.front().error;
}

void db2_recordset::trace_refused(const std::vector<db2_refused_row>& refused) const {
    for (const db2_refused_row& row : refused) {
        TK_TRACE(3, "Record %d of table %s was refused: %s", static_cast<int>(row.record_number),
                 tk_wide_to_ansi(name_).c_str(), row.error.what());
    }
}

void db2_recordset::flush() {
    TK_TRACE(2, "db2_recordset::flush");
    settle();
    if (row_index_ >= 0) {
        send_now(static_cast<std::size_t>(row_index_ + 1));
    }
    enable_all_identities();
}
