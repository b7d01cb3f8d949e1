#include "dao/sql/functions/jet_sql_function_support.h"

#include <cmath>

#include "dao/sql/common/jet_sql_convert.h"
#include "dao/sql/common/jet_sql_date.h"
#include "dao/sql/common/jet_sql_types.h"

namespace jet_sql_fn {

[[noreturn]] void fail(std::int32_t number, const char* message) {
    throw jet_sql_error(number, message);
}
[[noreturn]] void invalid_null() {
    fail(jet_sql_error::invalid_use_of_null, "Invalid use of Null");
}
[[noreturn]] void invalid_argument() {
    fail(jet_sql_error::invalid_procedure_call, "Invalid procedure call or argument");
}
[[noreturn]] void type_mismatch() {
    fail(jet_sql_error::type_mismatch, "Type mismatch");
}
[[noreturn]] void overflow() {
    fail(jet_sql_error::overflow, "Overflow");
}

jet_sql_function_state& state_of(sqlite3_context* context) {
    return *static_cast<jet_sql_function_state*>(sqlite3_user_data(context));
}

void report(sqlite3_context* context, const jet_sql_error& error) {
    jet_sql_function_state& state = state_of(context);
    state.error_number = error.number();
    state.error_message = error.message();
    sqlite3_result_error(context, error.what(), -1);
}

bool is_null(sqlite3_value* value) {
    return sqlite3_value_type(value) == SQLITE_NULL;
}

bool any_null(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (is_null(argv[i])) {
            return true;
        }
    }
    return false;
}

std::u16string_view view16(sqlite3_value* value) {
    const auto* data = static_cast<const char16_t*>(sqlite3_value_text16(value));
    const int bytes = sqlite3_value_bytes16(value);
    return data == nullptr ? std::u16string_view()
                           : std::u16string_view(data, static_cast<size_t>(bytes) / 2);
}

std::u16string_view bytes_as_text(sqlite3_value* value) {
    const auto* data = static_cast<const char16_t*>(sqlite3_value_blob(value));
    const int bytes = sqlite3_value_bytes(value);
    return data == nullptr ? std::u16string_view()
                           : std::u16string_view(data, static_cast<size_t>(bytes) / 2);
}

text_arg::text_arg(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_TEXT:
            view_ = view16(value);
            break;
        case SQLITE_INTEGER:
            jet_sql_append_integer(storage_, sqlite3_value_int64(value));
            view_ = storage_;
            break;
        case SQLITE_FLOAT:
            jet_sql_append_number(storage_, sqlite3_value_double(value), 15);
            view_ = storage_;
            break;
        case SQLITE_BLOB:
            storage_ = text(bytes_as_text(value));
            view_ = storage_;
            break;
        default:
            break;
    }
}

double number_of(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return static_cast<double>(sqlite3_value_int64(value));
        case SQLITE_FLOAT:
            return sqlite3_value_double(value);
        case SQLITE_TEXT:
            if (auto number = jet_sql_parse_number(view16(value))) {
                return *number;
            }
            type_mismatch();
        case SQLITE_NULL:
            invalid_null();
        default:
            type_mismatch();
    }
}

std::int64_t long_of(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_INTEGER) {
        return sqlite3_value_int64(value);
    }
    const double rounded = jet_sql_round_even(number_of(value));
    if (!(rounded >= -9.2233720368547758e18 && rounded < 9.2233720368547758e18)) {
        overflow();
    }
    return static_cast<std::int64_t>(rounded);
}

std::int32_t int32_of(sqlite3_value* value) {
    const std::int64_t number = long_of(value);
    if (number < INT32_MIN || number > INT32_MAX) {
        overflow();
    }
    return static_cast<std::int32_t>(number);
}

int optional_int(int argc, sqlite3_value** argv, int index, int otherwise) {
    if (index >= argc) {
        return otherwise;
    }
    if (is_null(argv[index])) {
        invalid_null();
    }
    return int32_of(argv[index]);
}

double date_of(sqlite3_value* value) {
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        const auto text_value = view16(value);
        if (auto date = jet_sql_parse_date(text_value)) {
            return *date;
        }
        if (auto number = jet_sql_parse_number(text_value)) {
            return *number;
        }
        type_mismatch();
    }
    return number_of(value);
}

size_t count_arg(sqlite3_value* value) {
    if (is_null(value)) {
        invalid_null();
    }
    const std::int64_t count = long_of(value);
    if (count < 0) {
        invalid_argument();
    }
    return static_cast<size_t>(count);
}

void result_text(sqlite3_context* context, std::u16string_view value) {
    // A null pointer would make the result Null, not the empty text.
    sqlite3_result_text16(context, value.empty() ? u"" : value.data(),
                          static_cast<int>(value.size() * 2), SQLITE_TRANSIENT);
}

void result_date(sqlite3_context* context, double date) {
    if (!jet_sql_date_in_range(date)) {
        overflow();
    }
    sqlite3_result_double(context, date);
}

void result_number(sqlite3_context* context, double value) {
    if (!std::isfinite(value)) {
        overflow();
    }
    sqlite3_result_double(context, value);
}

text guid_text(sqlite3_value* value) {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(value));
    if (sqlite3_value_bytes(value) != 16 || bytes == nullptr) {
        return text(bytes_as_text(value));
    }
    static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static constexpr char digits[] = "0123456789ABCDEF";
    text out = u"{";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += u'-';
        }
        out += static_cast<char16_t>(digits[bytes[order[i]] >> 4]);
        out += static_cast<char16_t>(digits[bytes[order[i]] & 0xF]);
    }
    out += u'}';
    return out;
}

// CStr of a value of the given Access type.
text text_of(sqlite3_value* value, int type) {
    const int storage = sqlite3_value_type(value);
    switch (type) {
        case jet_sql_date:
            return jet_sql_date_text(number_of(value));
        case jet_sql_currency:
            return jet_sql_currency_text(
                storage == SQLITE_INTEGER
                    ? sqlite3_value_int64(value)
                    : static_cast<std::int64_t>(jet_sql_round_even(number_of(value))));
        case jet_sql_single:
            return jet_sql_number_text(number_of(value), 7);
        case jet_sql_decimal:
            if (storage == SQLITE_TEXT) {
                return jet_sql_decimal_text(view16(value));
            }
            break;
        case jet_sql_guid:
            if (storage == SQLITE_BLOB) {
                return guid_text(value);
            }
            break;
        default:
            break;
    }
    return text(text_arg(value).view());
}

}  // namespace jet_sql_fn
