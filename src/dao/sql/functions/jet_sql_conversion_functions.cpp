#include "dao/sql/functions/jet_sql_function_support.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "dao/sql/common/jet_sql_convert.h"
#include "dao/sql/common/jet_sql_date.h"
#include "dao/sql/common/jet_sql_types.h"
#include "dao/sql/functions/jet_sql_format.h"

// Access's conversion functions (CLng, CDbl, CCur, CDate, CBool...) and Format.

using namespace jet_sql_fn;

namespace {

// Compares with a lower-case ASCII word, without regard to case.
bool same_word(std::u16string_view text, std::u16string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = (text[i] >= u'A' && text[i] <= u'Z') ? char16_t(text[i] + 32) : text[i];
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

template <std::int64_t Low, std::int64_t High>
void fn_integer_conversion(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const std::int64_t value = long_of(argv[0]);
    if (value < Low || value > High) {
        overflow();
    }
    sqlite3_result_int64(context, value);
}

void fn_csng(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const double value = number_of(argv[0]);
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
        overflow();
    }
    sqlite3_result_double(context, static_cast<double>(static_cast<float>(value)));
}

void fn_cdbl(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    result_number(context, number_of(argv[0]));
}

void fn_ccur(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    std::optional<std::int64_t> value;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        value = jet_sql_currency_from_text(view16(argv[0]));
    }
    if (!value) {
        value = jet_sql_currency_from(number_of(argv[0]));
    }
    if (!value) {
        overflow();
    }
    sqlite3_result_int64(context, *value);
}

void fn_cdate(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    result_date(context, date_of(argv[0]));
}

void fn_cbool(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto view = view16(argv[0]);
        if (same_word(view, u"true")) {
            sqlite3_result_int(context, -1);
            return;
        }
        if (same_word(view, u"false")) {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    sqlite3_result_int(context, number_of(argv[0]) != 0 ? -1 : 0);
}

void fn_format(sqlite3_context* context, int, sqlite3_value** argv) {
    jet_sql_format_value value;
    const int type = sqlite3_value_int(argv[1]);
    const int storage = sqlite3_value_type(argv[0]);
    text storage_text;
    if (storage == SQLITE_NULL) {
        value.kind = jet_sql_format_value::null_value;
    } else if (type == jet_sql_date) {
        value.kind = jet_sql_format_value::date_value;
        value.number = number_of(argv[0]);
    } else if (type == jet_sql_currency && storage == SQLITE_INTEGER) {
        value.kind = jet_sql_format_value::number_value;
        value.number = static_cast<double>(sqlite3_value_int64(argv[0])) / 10000.0;
    } else if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        value.kind = jet_sql_format_value::number_value;
        value.number = sqlite3_value_double(argv[0]);
        if (type == jet_sql_single) {
            // A Single shows its own seven digits, not the double's noise.
            value.number =
                jet_sql_parse_number(jet_sql_number_text(value.number, 7)).value_or(value.number);
        }
    } else if (storage == SQLITE_TEXT && type == jet_sql_decimal) {
        value.kind = jet_sql_format_value::number_value;
        value.number = jet_sql_parse_number(view16(argv[0])).value_or(0);
    } else {
        value.kind = jet_sql_format_value::text_value;
        storage_text = text_of(argv[0], type);
        value.text = storage_text;
    }
    const text_arg format(argv[2]);
    const int first_day = sqlite3_value_type(argv[3]) == SQLITE_NULL ? 1 : int32_of(argv[3]);
    const int first_week = sqlite3_value_type(argv[4]) == SQLITE_NULL ? 1 : int32_of(argv[4]);
    const auto result = jet_sql_format(value, format.view(), first_day == 0 ? 1 : first_day,
                                       first_week == 0 ? 1 : first_week);
    if (!result) {
        sqlite3_result_null(context);
        return;
    }
    result_text(context, *result);
}

}  // namespace

std::span<const scalar> jet_sql_fn::conversion_functions() {
    static const scalar functions[] = {
        {"jet_clng", 1, guarded<fn_integer_conversion<INT32_MIN, INT32_MAX>>, true},
        {"jet_cint", 1, guarded<fn_integer_conversion<INT16_MIN, INT16_MAX>>, true},
        {"jet_cbyte", 1, guarded<fn_integer_conversion<0, 255>>, true},
        {"jet_csng", 1, guarded<fn_csng>, true},
        {"jet_cdbl", 1, guarded<fn_cdbl>, true},
        {"jet_ccur", 1, guarded<fn_ccur>, true},
        {"jet_cdate", 1, guarded<fn_cdate>, true},
        {"jet_cbool", 1, guarded<fn_cbool>, true},
        {"jet_format", 5, guarded<fn_format>, true},
    };
    return functions;
}
