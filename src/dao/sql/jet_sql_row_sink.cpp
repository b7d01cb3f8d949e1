#include <sqlite3.h>

#include "dao/sql/jet_sql_table_source.h"
#include "tk/tk_exception.h"

namespace {

// SQLite takes a null pointer for NULL, so empty texts and byte strings point here.
constexpr char16_t empty_text[] = u"";
constexpr std::uint8_t empty_bytes[1] = {0};

// SQLite's own limit on a value is far below this; larger sizes would not fit its int.
constexpr size_t largest_value = 1'000'000'000;

void check_size(size_t bytes) {
    if (bytes > largest_value) {
        throw tk_exception("A value is too large to be copied for the query",
                           tk_exception::level_error);
    }
}

void check(int rc, sqlite3_stmt* insert) {
    if (rc != SQLITE_OK) {
        throw tk_exception(std::string("Cannot copy a table for the query: ") +
                               sqlite3_errmsg(sqlite3_db_handle(insert)),
                           tk_exception::level_fatal);
    }
}

}  // namespace

int jet_sql_row_sink::next_parameter() {
    if (bound_ >= columns_) {
        throw tk_mail_assertion("jet_sql_row_sink", __LINE__);
    }
    return ++bound_;
}

void jet_sql_row_sink::put_null() {
    check(sqlite3_bind_null(insert_, next_parameter()), insert_);
}

void jet_sql_row_sink::put_integer(std::int64_t value) {
    check(sqlite3_bind_int64(insert_, next_parameter(), value), insert_);
}

void jet_sql_row_sink::put_real(double value) {
    check(sqlite3_bind_double(insert_, next_parameter(), value), insert_);
}

void jet_sql_row_sink::put_currency(std::int64_t ten_thousandths) {
    check(sqlite3_bind_int64(insert_, next_parameter(), ten_thousandths), insert_);
}

void jet_sql_row_sink::put_decimal(std::string_view digits) {
    check_size(digits.size());
    check(sqlite3_bind_text(insert_, next_parameter(), digits.empty() ? "" : digits.data(),
                            static_cast<int>(digits.size()), SQLITE_TRANSIENT),
          insert_);
}

void jet_sql_row_sink::put_date(double date) {
    check(sqlite3_bind_double(insert_, next_parameter(), date), insert_);
}

void jet_sql_row_sink::put_text(std::u16string_view value) {
    check_size(value.size() * sizeof(char16_t));
    check(sqlite3_bind_text16(insert_, next_parameter(), value.empty() ? empty_text : value.data(),
                              static_cast<int>(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT),
          insert_);
}

void jet_sql_row_sink::put_binary(std::span<const std::uint8_t> bytes) {
    check_size(bytes.size());
    check(sqlite3_bind_blob(insert_, next_parameter(), bytes.empty() ? empty_bytes : bytes.data(),
                            static_cast<int>(bytes.size()), SQLITE_TRANSIENT),
          insert_);
}

void jet_sql_row_sink::end_row() {
    if (bound_ != columns_) {
        throw tk_mail_assertion("jet_sql_row_sink", __LINE__);
    }
    const int rc = sqlite3_step(insert_);
    bound_ = 0;
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(sqlite3_db_handle(insert_));
        sqlite3_reset(insert_);
        throw tk_exception("Cannot copy a table for the query: " + message,
                           tk_exception::level_fatal);
    }
    sqlite3_reset(insert_);
    ++rows_;
}
