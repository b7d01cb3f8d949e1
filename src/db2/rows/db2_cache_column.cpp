#include "db2/rows/db2_cache_column.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>
#include <string>

#include "db2/cli/db2_diagnostics.h"
#include "db2/cli/db2_exception.h"
#include "db2/rows/db2_pieces.h"
#include "db2/rows/db2_value_numbers.h"
#include "ole/ole_date.h"
#include "ole/ole_number_text.h"
#include "tk/text/tk_code_page.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_schema.h"

namespace {

// Exact numbers travel as text: room for DECFLOAT(34) with sign, point and exponent.
constexpr std::size_t number_text_chars = 64;
// Large objects up to this size travel in the array like any value; only longer ones are
// sent at execution, which costs calls per value (and round trips with some drivers).
constexpr std::size_t inline_large_chars = 255;
constexpr std::size_t inline_large_bytes = 512;
// Pieces read with SQLGetData when the driver cannot say the total length.
constexpr std::size_t unknown_length_chunk = 65536;

constexpr std::size_t wide_element(std::size_t characters) {
    return characters * 2 + 2;
}

bool is_text_sql_type(SQLSMALLINT type) {
    switch (type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_GRAPHIC:
        case SQL_VARGRAPHIC:
            return true;
        default:
            return false;
    }
}

// The text in a slot of `capacity` characters: as long as its indicator says in bytes, or up
// to its terminator when the indicator says SQL_NTS.
std::u16string_view slot_text(const unsigned char* slot, SQLLEN indicator, std::size_t capacity) {
    const auto* text = reinterpret_cast<const char16_t*>(slot);
    std::size_t length = 0;
    if (indicator >= 0) {
        length = std::min(static_cast<std::size_t>(indicator) / 2, capacity);
    } else {
        while (length < capacity && text[length] != u'\0') {
            ++length;
        }
    }
    return std::u16string_view(text, length);
}

// A fixed-size value from a slot, which may be unaligned.
template <typename T>
T load(const unsigned char* slot) {
    T value;
    std::memcpy(&value, slot, sizeof value);
    return value;
}

// Significant digits of a number's text (exponent excluded).
std::size_t significant_digits(std::u16string_view text) {
    std::size_t digits = 0;
    bool leading = true;
    for (const char16_t c : text) {
        if (c == u'e' || c == u'E') {
            break;
        }
        if (c >= u'0' && c <= u'9') {
            if (c != u'0') {
                leading = false;
            }
            if (!leading) {
                ++digits;
            }
        }
    }
    return digits;
}

}  // namespace

db2_cache_column::db2_cache_column(db2_pieces& pieces, std::size_t number, std::u16string name,
                                   std::uint32_t size, SQLSMALLINT sql_type,
                                   std::int32_t type_detail, std::size_t rows, std::size_t banks)
    : pieces_(pieces),
      number_(number),
      name_(std::move(name)),
      size_(size),
      sql_type_(sql_type),
      scale_(static_cast<std::uint8_t>(type_detail & 0xFF)),
      precision_(static_cast<std::uint8_t>((type_detail >> 8) & 0xFF)),
      rows_(std::max<std::size_t>(rows, 1)),
      banks_(std::max<std::size_t>(banks, 1)) {
    TK_TRACE(2, "db2_cache_column::db2_cache_column(N%d)", static_cast<int>(number));
    set_exchange();
    values_.assign(rows_ * banks_ * element_size_, 0);
    indicators_.assign(rows_ * banks_, 0);
    if (is_text_sql_type(sql_type_)) {
        std::fill(indicators_.begin(), indicators_.end(), static_cast<SQLLEN>(element_size_) - 2);
    }
}

void db2_cache_column::set_exchange() {
    TK_TRACE(1, "ora_type::get_buffer_size()");
    TK_TRACE(1, "ora_type::set_bind_params()");
    switch (sql_type_) {
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_DECFLOAT:
            exchange_ = exchange::number_text;
            c_type_ = SQL_C_WCHAR;
            element_size_ = wide_element(number_text_chars);
            break;
        case SQL_INTEGER:
            exchange_ = exchange::int32;
            c_type_ = SQL_C_LONG;
            element_size_ = 4;
            break;
        case SQL_REAL:
            exchange_ = exchange::real;
            c_type_ = SQL_C_FLOAT;
            element_size_ = 4;
            break;
        case SQL_SMALLINT:
            exchange_ = exchange::int16;
            c_type_ = SQL_C_SHORT;
            element_size_ = 2;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            exchange_ = exchange::dbl;
            c_type_ = SQL_C_DOUBLE;
            element_size_ = 8;
            break;
        case SQL_BIGINT:
            exchange_ = exchange::int64;
            c_type_ = SQL_C_SBIGINT;
            element_size_ = 8;
            break;
        case SQL_BIT:
        case SQL_TINYINT:
            exchange_ = exchange::int8;
            c_type_ = sql_type_;
            element_size_ = 1;
            break;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
            exchange_ = exchange::timestamp;
            c_type_ = SQL_C_TYPE_TIMESTAMP;
            element_size_ = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
        case SQL_BINARY:
        case SQL_VARBINARY:
            exchange_ = exchange::binary;
            c_type_ = SQL_C_BINARY;
            element_size_ = std::max<std::size_t>(size_, 1);
            break;
        case SQL_BLOB:
            exchange_ = exchange::blob;
            c_type_ = SQL_C_BINARY;
            element_size_ = inline_large_bytes;
            break;
        case SQL_CLOB:
        case SQL_DBCLOB:
        case SQL_XML:
            exchange_ = exchange::clob;
            c_type_ = SQL_C_WCHAR;
            element_size_ = wide_element(inline_large_chars);
            break;
        default:
            exchange_ = exchange::text;
            c_type_ = SQL_C_WCHAR;
            element_size_ = wide_element(size_);
            break;
    }
}

db2_pieces& db2_cache_column::pieces_of(std::size_t row) noexcept {
    return (&pieces_)[row / rows_];
}

bool db2_cache_column::holds(const void* address) const noexcept {
    const auto* byte = static_cast<const unsigned char*>(address);
    return byte >= values_.data() && byte < values_.data() + values_.size();
}

std::size_t db2_cache_column::row_of(const void* address) const noexcept {
    return static_cast<std::size_t>(static_cast<const unsigned char*>(address) - values_.data()) /
           element_size_;
}

// ---- binding ------------------------------------------------------------------------

void db2_cache_column::bind_parameter_at(SQLHSTMT statement, SQLUSMALLINT number, void* value,
                                         SQLLEN* indicator) {
    SQLSMALLINT sql_type = sql_type_;
    SQLULEN column_size = 0;
    SQLSMALLINT digits = 0;
    switch (exchange_) {
        case exchange::text:
        case exchange::binary:
            column_size = size_;
            break;
        case exchange::number_text:
            column_size = precision_;
            digits = scale_;
            break;
        case exchange::timestamp:
            // Without the fraction's digits a server may cut the milliseconds off.
            if (sql_type_ == SQL_TYPE_TIMESTAMP) {
                column_size = 26;
                digits = 6;
            } else {
                column_size = sql_type_ == SQL_TYPE_DATE ? 10 : 8;
            }
            break;
        case exchange::blob:
            sql_type = SQL_BLOB;
            column_size = size_ != 0 ? size_ : element_size_;
            break;
        case exchange::clob:
            sql_type = SQL_CLOB;
            column_size = size_ != 0 ? size_ : element_size_;
            break;
        default:
            break;
    }
    db2_check_err(
        SQLBindParameter(statement, number, SQL_PARAM_INPUT, c_type_, sql_type, column_size, digits,
                         value, static_cast<SQLLEN>(element_size_), indicator),
        SQL_HANDLE_STMT, statement);
}

void db2_cache_column::bind_parameter(SQLHSTMT statement, SQLUSMALLINT number, std::size_t bank) {
    const std::size_t first = bank * rows_;
    bind_parameter_at(statement, number, slot(first), &indicators_[first]);
}

void db2_cache_column::bind_parameter_row(SQLHSTMT statement, SQLUSMALLINT number,
                                          std::size_t row) {
    bind_parameter_at(statement, number, slot(row), &indicators_[row]);
}

void db2_cache_column::bind_column(SQLHSTMT statement, SQLUSMALLINT number) {
    db2_check_err(SQLBindCol(statement, number, c_type_, values_.data(),
                             static_cast<SQLLEN>(element_size_), indicators_.data()),
                  SQL_HANDLE_STMT, statement);
}

void db2_cache_column::get_data(SQLHSTMT statement, SQLUSMALLINT number, std::size_t row) {
    if (!is_large_object()) {
        db2_check_err(SQLGetData(statement, number, c_type_, slot(row),
                                 static_cast<SQLLEN>(element_size_), &indicators_[row]),
                      SQL_HANDLE_STMT, statement);
        return;
    }
    if (large_values_.size() < rows_) {
        large_values_.resize(rows_);
    }
    std::vector<unsigned char>& bytes = large_values_[row];
    bytes.clear();
    const std::size_t terminator = c_type_ == SQL_C_WCHAR ? 2 : 0;
    // A first call with no room answers the total length.
    unsigned char probe[2] = {};
    SQLLEN length = 0;
    SQLRETURN code = SQLGetData(statement, number, c_type_, probe, 0, &length);
    if (code == SQL_NO_DATA || length == SQL_NULL_DATA) {
        indicators_[row] = SQL_NULL_DATA;
        return;
    }
    if (code == SQL_SUCCESS) {
        indicators_[row] = 0;
        return;
    }
    if (code != SQL_SUCCESS_WITH_INFO) {
        db2_check_err(code, SQL_HANDLE_STMT, statement);
    }
    std::size_t remaining = length == SQL_NO_TOTAL ? 0 : static_cast<std::size_t>(length);
    for (;;) {
        const std::size_t chunk = (remaining != 0 ? remaining : unknown_length_chunk) + terminator;
        const std::size_t old_size = bytes.size();
        bytes.resize(old_size + chunk);
        code = SQLGetData(statement, number, c_type_, bytes.data() + old_size,
                          static_cast<SQLLEN>(chunk), &length);
        if (code == SQL_NO_DATA) {
            bytes.resize(old_size);
            break;
        }
        if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO) {
            db2_check_err(code, SQL_HANDLE_STMT, statement);
        }
        const std::size_t room = chunk - terminator;
        const std::size_t got = (length == SQL_NO_TOTAL || static_cast<std::size_t>(length) > room)
                                    ? room
                                    : static_cast<std::size_t>(length);
        bytes.resize(old_size + got);
        if (code == SQL_SUCCESS) {
            break;
        }
        remaining = (length == SQL_NO_TOTAL || static_cast<std::size_t>(length) <= room)
                        ? 0
                        : static_cast<std::size_t>(length) - room;
    }
    indicators_[row] = static_cast<SQLLEN>(bytes.size());
}

// ---- refusals -----------------------------------------------------------------------

void db2_cache_column::refuse_kind(const ole_variant& value) const {
    throw db2_exception("A value of type " + std::to_string(value.vartype()) +
                        " cannot be written into column \"" + tk_wide_to_ansi(name_) + "\".");
}

void db2_cache_column::refuse_length(std::size_t length, std::size_t capacity,
                                     const char* unit) const {
    throw db2_exception("The value for column \"" + tk_wide_to_ansi(name_) +
                        "\" is too long: " + std::to_string(length) + " " + unit +
                        " where the column holds at most " + std::to_string(capacity) + ".");
}

void db2_cache_column::refuse_range(const ole_variant& value) const {
    throw db2_exception("The value " + value.to_string() + " is out of range for column \"" +
                        tk_wide_to_ansi(name_) + "\".");
}

// ---- write converters ---------------------------------------------------------------

void db2_cache_column::write(std::size_t row, const ole_variant& value) {
    if (value.is_null_or_empty()) {
        indicators_[row] = SQL_NULL_DATA;
        return;
    }
    switch (exchange_) {
        case exchange::text:
            write_text(row, value);
            break;
        case exchange::number_text:
            write_number_text(row, value);
            break;
        case exchange::int32:
        case exchange::int16:
        case exchange::int8:
        case exchange::int64:
            write_integer(row, value);
            break;
        case exchange::real:
        case exchange::dbl:
            write_floating(row, value);
            break;
        case exchange::timestamp:
            write_timestamp(row, value);
            break;
        case exchange::binary:
            write_binary(row, value);
            break;
        case exchange::blob:
        case exchange::clob:
            write_large(row, value);
            break;
    }
}

std::u16string_view db2_cache_column::text_of(const ole_variant& value) {
    if (value.vartype() == VT_BSTR) {
        const std::u16string& text = value.get_wstring();
        // A string ends at its first zero character, as every text form of a value does.
        const std::size_t zero = text.find(u'\0');
        return std::u16string_view(text.data(), zero == std::u16string::npos ? text.size() : zero);
    }
    value.to_wstring_into(scratch_);
    return scratch_;
}

void db2_cache_column::copy_text(std::size_t row, const char16_t* text, std::size_t length) {
    const std::size_t capacity = element_size_ / 2 - 1;
    if (length > capacity) {
        refuse_length(length, capacity, "characters");
    }
    unsigned char* target = slot(row);
    std::memcpy(target, text, length * sizeof(char16_t));
    std::memset(target + length * sizeof(char16_t), 0, sizeof(char16_t));
    indicators_[row] = SQL_NTS;
}

void db2_cache_column::write_text(std::size_t row, const ole_variant& value) {
    const std::u16string_view text = text_of(value);
    copy_text(row, text.data(), text.size());
}

void db2_cache_column::write_number_text(std::size_t row, const ole_variant& value) {
    if (value.vartype() == VT_BSTR) {
        // A text goes as it is: the server decides whether it is a number.
        write_text(row, value);
        return;
    }
    char digits[db2_number_text_capacity];
    const std::size_t length = db2_number_text(value, digits);
    if (length == 0) {
        refuse_kind(value);
    }
    char16_t wide[db2_number_text_capacity];
    for (std::size_t i = 0; i < length; ++i) {
        wide[i] = static_cast<unsigned char>(digits[i]);
    }
    copy_text(row, wide, length);
}

template <typename T>
void db2_cache_column::store(std::size_t row, T value) {
    std::memcpy(slot(row), &value, sizeof value);
    indicators_[row] = sizeof value;
}

template <typename T>
void db2_cache_column::store_in_range(std::size_t row, std::int64_t number,
                                      const ole_variant& value) {
    if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) {
        refuse_range(value);
    }
    store(row, static_cast<T>(number));
}

void db2_cache_column::write_integer(std::size_t row, const ole_variant& value) {
    std::int64_t number = 0;
    if (!db2_integer_value(value, number)) {
        if (t_ftd::is_numeric_type(value.vartype())) {
            refuse_range(value);
        }
        refuse_kind(value);
    }
    switch (exchange_) {
        case exchange::int32:
            store_in_range<std::int32_t>(row, number, value);
            break;
        case exchange::int16:
            store_in_range<std::int16_t>(row, number, value);
            break;
        case exchange::int8:
            if (sql_type_ == SQL_BIT) {
                // A boolean's true is -1 in the source; a bit holds 1.
                store(row, static_cast<std::int8_t>(number != 0 ? 1 : 0));
            } else {
                store_in_range<std::int8_t>(row, number, value);
            }
            break;
        default:
            store(row, number);
            break;
    }
}

void db2_cache_column::write_floating(std::size_t row, const ole_variant& value) {
    if (exchange_ == exchange::real) {
        float single = 0;
        if (value.vartype() == VT_R4) {
            single = value.get_r4();
        } else {
            double number = 0;
            if (!db2_double_value(value, number)) {
                refuse_kind(value);
            }
            if (number > FLT_MAX || number < -FLT_MAX) {
                refuse_range(value);
            }
            single = static_cast<float>(number);
        }
        store(row, single);
        return;
    }
    double number = 0;
    if (!db2_double_value(value, number)) {
        refuse_kind(value);
    }
    store(row, number);
}

void db2_cache_column::write_timestamp(std::size_t row, const ole_variant& value) {
    TK_TRACE(1, "Extract date value");
    SYSTEMTIME calendar{};
    if (value.vartype() == VT_DATE) {
        calendar = value.calendar();
    } else if (value.vartype() == VT_BSTR) {
        const ole_date date(value.get_wstring());
        if (!date.is_valid()) {
            throw db2_exception("The value '" + value.to_string() +
                                "' is not a valid date or time for column \"" +
                                tk_wide_to_ansi(name_) + "\".");
        }
        calendar = date.calendar();
    } else {
        refuse_kind(value);
    }
    SQL_TIMESTAMP_STRUCT stamp{};
    stamp.year = static_cast<SQLSMALLINT>(calendar.wYear);
    stamp.month = calendar.wMonth;
    stamp.day = calendar.wDay;
    stamp.hour = calendar.wHour;
    stamp.minute = calendar.wMinute;
    stamp.second = calendar.wSecond;
    stamp.fraction = static_cast<SQLUINTEGER>(calendar.wMilliseconds) * 1000000u;
    if (sql_type_ == SQL_TYPE_DATE) {
        stamp.hour = stamp.minute = stamp.second = 0;
        stamp.fraction = 0;
    } else if (sql_type_ == SQL_TYPE_TIME) {
        stamp.year = 0;
        stamp.month = stamp.day = 0;
        stamp.fraction = 0;
    }
    store(row, stamp);
}

void db2_cache_column::write_binary(std::size_t row, const ole_variant& value) {
    if (value.vartype() != VT_UI1_ARRAY) {
        refuse_kind(value);
    }
    const ole_byte_array& bytes = value.get_array();
    if (bytes.size() > element_size_) {
        refuse_length(bytes.size(), element_size_, "bytes");
    }
    if (!bytes.empty()) {
        std::memcpy(slot(row), bytes.data(), bytes.size());
    }
    indicators_[row] = static_cast<SQLLEN>(bytes.size());
}

void db2_cache_column::write_large(std::size_t row, const ole_variant& value) {
    std::int32_t piece = 0;
    if (exchange_ == exchange::blob) {
        if (value.vartype() != VT_UI1_ARRAY) {
            refuse_kind(value);
        }
        const ole_byte_array& bytes = value.get_array();
        if (bytes.size() <= element_size_) {
            if (!bytes.empty()) {
                std::memcpy(slot(row), bytes.data(), bytes.size());
            }
            indicators_[row] = static_cast<SQLLEN>(bytes.size());
            return;
        }
        piece = pieces_of(row).add(row, number_, bytes.data(), bytes.size(),
                                   static_cast<SQLLEN>(bytes.size()), false);
        indicators_[row] = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(bytes.size()));
    } else {
        // An empty text stays an empty text: storing it as NULL would change the row.
        const std::u16string_view text = text_of(value);
        if (text.size() <= inline_large_chars) {
            copy_text(row, text.data(), text.size());
            return;
        }
        piece = pieces_of(row).add(row, number_, text.data(), text.size() * sizeof(char16_t),
                                   SQL_NTS, true);
        indicators_[row] = SQL_DATA_AT_EXEC;
    }
    std::memcpy(slot(row), &piece, sizeof piece);
}

// ---- read converters ----------------------------------------------------------------

void db2_cache_column::read(std::size_t row, ole_variant& out) const {
    const SQLLEN indicator = indicators_[row];
    if (indicator == SQL_NULL_DATA) {
        out.clear();
        return;
    }
    const unsigned char* source = slot(row);
    switch (exchange_) {
        case exchange::text:
            out.attach_wstring(slot_text(source, indicator, element_size_ / 2 - 1));
            break;
        case exchange::number_text: {
            const std::u16string_view text = slot_text(source, indicator, element_size_ / 2 - 1);
            DECIMAL number{};
            // A value with more digits than a decimal value holds stays text, exactly.
            if (significant_digits(text) <= DECIMAL_MAX_SCALE &&
                ole_decimal_from_string(text, number)) {
                out = ole_variant(number);
            } else {
                out.attach_wstring(text);
            }
            break;
        }
        case exchange::int32:
            out = ole_variant(static_cast<int>(load<std::int32_t>(source)));
            break;
        case exchange::int16:
            out = ole_variant(static_cast<short>(load<std::int16_t>(source)));
            break;
        case exchange::int8: {
            const auto number = load<std::int8_t>(source);
            if (sql_type_ == SQL_BIT) {
                out = ole_variant(number != 0);
            } else {
                out = ole_variant(static_cast<signed char>(number));
            }
            break;
        }
        case exchange::int64:
            out = ole_variant(static_cast<long long>(load<std::int64_t>(source)));
            break;
        case exchange::real:
            out = ole_variant(load<float>(source));
            break;
        case exchange::dbl:
            out = ole_variant(load<double>(source));
            break;
        case exchange::timestamp: {
            TK_TRACE(1, "Extract date value");
            const auto stamp = load<SQL_TIMESTAMP_STRUCT>(source);
            SYSTEMTIME calendar{};
            // A time column arrives with today's date in the structure: it has none.
            if (sql_type_ != SQL_TYPE_TIME) {
                calendar.wYear = static_cast<std::uint16_t>(stamp.year);
                calendar.wMonth = stamp.month;
                calendar.wDay = stamp.day;
            }
            calendar.wHour = stamp.hour;
            calendar.wMinute = stamp.minute;
            calendar.wSecond = stamp.second;
            calendar.wMilliseconds = static_cast<std::uint16_t>(stamp.fraction / 1000000u);
            out = ole_variant(calendar);
            break;
        }
        case exchange::binary: {
            const std::size_t length =
                std::min(static_cast<std::size_t>(indicator >= 0 ? indicator : 0), element_size_);
            out.attach_binary(length, source);
            break;
        }
        case exchange::blob:
        case exchange::clob:
            read_large(row, out);
            break;
    }
}

void db2_cache_column::read_large(std::size_t row, ole_variant& out) const {
    if (row >= large_values_.size()) {
        out.clear();
        return;
    }
    const std::vector<unsigned char>& bytes = large_values_[row];
    if (exchange_ == exchange::blob) {
        static const unsigned char none = 0;
        out.attach_binary(bytes.size(), bytes.empty() ? &none : bytes.data());
    } else {
        out.attach_wstring(std::u16string_view(reinterpret_cast<const char16_t*>(bytes.data()),
                                               bytes.size() / sizeof(char16_t)));
    }
}
