#include "dao/sql/jet_sql_cursor.h"

#include <cmath>

#include "dao/sql/common/jet_sql_convert.h"
#include "dao/sql/common/jet_sql_date.h"
#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/jet_sql_connection.h"
#include "tk/tk_trace_log.h"

namespace {

[[noreturn]] void overflow() {
    throw jet_sql_error(jet_sql_error::overflow, "Overflow");
}

std::u16string_view column_text(sqlite3_stmt* statement, int column) {
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
    const int bytes = sqlite3_column_bytes16(statement, column);
    return data == nullptr ? std::u16string_view(u"")
                           : std::u16string_view(data, static_cast<size_t>(bytes) / 2);
}

double column_number(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        default:
            if (auto number = jet_sql_parse_number(column_text(statement, column))) {
                return *number;
            }
            throw jet_sql_error(jet_sql_error::type_mismatch, "Type mismatch");
    }
}

std::int64_t column_integer(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
        return sqlite3_column_int64(statement, column);
    }
    const double rounded = jet_sql_round_even(column_number(statement, column));
    if (!(std::fabs(rounded) < 9.2233720368547758e18)) {
        overflow();
    }
    return static_cast<std::int64_t>(rounded);
}

std::int64_t checked(std::int64_t value, jet_sql_type type) {
    switch (type) {
        case jet_sql_byte:
            if (value < 0 || value > 255) {
                overflow();
            }
            break;
        case jet_sql_integer:
            if (value < INT16_MIN || value > INT16_MAX) {
                overflow();
            }
            break;
        case jet_sql_long:
            if (value < INT32_MIN || value > INT32_MAX) {
                overflow();
            }
            break;
        default:
            break;
    }
    return value;
}

}  // namespace

jet_sql_cursor::jet_sql_cursor(std::shared_ptr<jet_sql_connection> connection,
                               sqlite3_stmt* statement, std::vector<jet_sql_result_column> columns)
    : connection_(std::move(connection)),
      statement_(statement),
      columns_(std::move(columns)),
      scratch_(columns_.size()) {}

jet_sql_cursor::~jet_sql_cursor() {
    TK_TRACE(1, "jet_sql_cursor::dtor");
    sqlite3_finalize(statement_);
}

bool jet_sql_cursor::next() {
    connection_->functions.error_number = 0;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        on_row_ = true;
        return true;
    }
    on_row_ = false;
    if (rc == SQLITE_DONE) {
        return false;
    }
    sqlite3_reset(statement_);
    connection_->fail(rc, "The query failed");
}

void jet_sql_cursor::rewind() {
    sqlite3_reset(statement_);
    on_row_ = false;
}

std::u16string_view jet_sql_cursor::converted_text(size_t column) {
    const int index = static_cast<int>(column);
    std::u16string& out = scratch_[column];
    out.clear();
    switch (sqlite3_column_type(statement_, index)) {
        case SQLITE_INTEGER:
            jet_sql_append_integer(out, sqlite3_column_int64(statement_, index));
            break;
        case SQLITE_FLOAT:
            jet_sql_append_number(out, sqlite3_column_double(statement_, index), 15);
            break;
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char16_t*>(sqlite3_column_blob(statement_, index));
            const auto units = static_cast<size_t>(sqlite3_column_bytes(statement_, index)) / 2;
            if (data != nullptr) {
                out.assign(data, units);
            }
            break;
        }
        default:
            return column_text(statement_, index);
    }
    return out;
}

jet_sql_value jet_sql_cursor::value(size_t column) {
    if (!on_row_ || column >= columns_.size()) {
        throw tk_mail_assertion("jet_sql_cursor", __LINE__);
    }
    const int index = static_cast<int>(column);
    jet_sql_value cell;
    const int storage = sqlite3_column_type(statement_, index);
    if (storage == SQLITE_NULL) {
        return cell;
    }
    const jet_sql_type type = columns_[column].type;
    switch (type) {
        case jet_sql_boolean:
            cell.kind = jet_sql_value_kind::boolean;
            cell.integer = column_number(statement_, index) != 0 ? -1 : 0;
            break;
        case jet_sql_byte:
        case jet_sql_integer:
        case jet_sql_long:
        case jet_sql_big_int:
            cell.kind = jet_sql_value_kind::integer;
            cell.integer = checked(column_integer(statement_, index), type);
            break;
        case jet_sql_currency:
            cell.kind = jet_sql_value_kind::currency;
            cell.integer = column_integer(statement_, index);
            break;
        case jet_sql_single:
        case jet_sql_double:
            cell.kind = jet_sql_value_kind::real;
            cell.real = column_number(statement_, index);
            if (type == jet_sql_single && std::isfinite(cell.real) &&
                std::fabs(cell.real) > 3.4028234663852886e38) {
                overflow();
            }
            break;
        case jet_sql_date:
            cell.kind = jet_sql_value_kind::date;
            cell.real = column_number(statement_, index);
            if (!jet_sql_date_in_range(cell.real)) {
                overflow();
            }
            break;
        case jet_sql_text:
        case jet_sql_memo:
            cell.kind = jet_sql_value_kind::text;
            cell.text = converted_text(column);
            break;
        case jet_sql_decimal:
            cell.kind = jet_sql_value_kind::decimal;
            cell.text = converted_text(column);
            break;
        default: {
            cell.kind = jet_sql_value_kind::binary;
            if (storage == SQLITE_BLOB) {
                const auto* data =
                    static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, index));
                const auto size = static_cast<size_t>(sqlite3_column_bytes(statement_, index));
                cell.bytes = std::span<const std::uint8_t>(data, data == nullptr ? 0 : size);
            } else {
                const std::u16string_view as_text = converted_text(column);
                cell.bytes = std::span<const std::uint8_t>(
                    reinterpret_cast<const std::uint8_t*>(as_text.data()), as_text.size() * 2);
            }
            break;
        }
    }
    return cell;
}
