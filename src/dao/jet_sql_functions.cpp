#include "dao/jet_sql_functions.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "dao/jet_sql_convert.h"
#include "dao/jet_sql_date.h"
#include "dao/jet_sql_error.h"
#include "dao/jet_sql_format.h"
#include "dao/jet_sql_like.h"
#include "dao/jet_sql_types.h"
#include "tk/tk_exception.h"

namespace {

using text = std::u16string;

// ---- failures ------------------------------------------------------------------------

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

using scalar_fn = void (*)(sqlite3_context*, int, sqlite3_value**);

// Exceptions must not cross SQLite's C frames: each function reports its failure here.
template <scalar_fn F>
void guarded(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        F(context, argc, argv);
    } catch (const jet_sql_error& error) {
        report(context, error);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

// ---- arguments -----------------------------------------------------------------------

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

// An argument as text: text as it is, numbers as Access writes them.
class text_arg {
  public:
    explicit text_arg(sqlite3_value* value) {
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
    std::u16string_view view() const { return view_; }

  private:
    text storage_;
    std::u16string_view view_;
};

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

// ---- results -------------------------------------------------------------------------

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

// ---- text conversions ----------------------------------------------------------------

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

// ---- operators -----------------------------------------------------------------------

void fn_cstr(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    result_text(context, text_of(argv[0], sqlite3_value_int(argv[1])));
}

void fn_cstr_strict(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    result_text(context, text_of(argv[0], sqlite3_value_int(argv[1])));
}

void fn_amp(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0]) && is_null(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg a(argv[0]);
    const text_arg b(argv[1]);
    text joined;
    joined.reserve(a.view().size() + b.view().size());
    joined += a.view();
    joined += b.view();
    result_text(context, joined);
}

void fn_plus(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        fn_amp(context, argc, argv);
        return;
    }
    result_number(context, number_of(argv[0]) + number_of(argv[1]));
}

void fn_num(sqlite3_context* context, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(context);
            return;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            sqlite3_result_value(context, argv[0]);
            return;
        default:
            sqlite3_result_double(context, number_of(argv[0]));
    }
}

void fn_to_date(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    result_date(context, date_of(argv[0]));
}

void fn_int_value(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int64(context, long_of(argv[0]));
}

void fn_cur_round(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const double rounded = jet_sql_round_even(number_of(argv[0]));
    if (!(std::fabs(rounded) < 9.2233720368547758e18)) {
        overflow();
    }
    sqlite3_result_int64(context, static_cast<std::int64_t>(rounded));
}

void fn_div(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const double divisor = number_of(argv[1]);
    if (divisor == 0) {
        fail(jet_sql_error::division_by_zero, "Division by zero");
    }
    result_number(context, number_of(argv[0]) / divisor);
}

void integer_operands(sqlite3_value** argv, std::int64_t& a, std::int64_t& b) {
    a = long_of(argv[0]);
    b = long_of(argv[1]);
    if (b == 0) {
        fail(jet_sql_error::division_by_zero, "Division by zero");
    }
    if (b == -1 && a == std::numeric_limits<std::int64_t>::min()) {
        overflow();
    }
}

void fn_intdiv(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    std::int64_t a = 0;
    std::int64_t b = 0;
    integer_operands(argv, a, b);
    sqlite3_result_int64(context, a / b);
}

void fn_mod(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    std::int64_t a = 0;
    std::int64_t b = 0;
    integer_operands(argv, a, b);
    sqlite3_result_int64(context, a % b);
}

void fn_pow(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    const double result = std::pow(number_of(argv[0]), number_of(argv[1]));
    if (std::isnan(result)) {
        invalid_argument();
    }
    result_number(context, result);
}

void free_pattern(void* pattern) {
    delete static_cast<jet_sql_like_pattern*>(pattern);
}

void fn_like(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(context);
        return;
    }
    // A constant pattern is compiled once per statement.
    auto* pattern = static_cast<jet_sql_like_pattern*>(sqlite3_get_auxdata(context, 1));
    if (pattern == nullptr) {
        const text_arg source(argv[1]);
        auto compiled = std::make_unique<jet_sql_like_pattern>(source.view());
        pattern = compiled.get();
        sqlite3_set_auxdata(context, 1, compiled.release(), free_pattern);
        // SQLite may have freed it at once when the pattern is not constant.
        pattern = static_cast<jet_sql_like_pattern*>(sqlite3_get_auxdata(context, 1));
        if (pattern == nullptr) {
            const jet_sql_like_pattern local(source.view());
            const text_arg value(argv[0]);
            sqlite3_result_int(context, local.matches(value.view()) ? 1 : 0);
            return;
        }
    }
    const text_arg value(argv[0]);
    sqlite3_result_int(context, pattern->matches(value.view()) ? 1 : 0);
}

void fn_top_count(sqlite3_context* context, int, sqlite3_value** argv) {
    const double rows = sqlite3_value_double(argv[0]);
    const double percent = sqlite3_value_double(argv[1]);
    sqlite3_result_int64(context,
                         static_cast<std::int64_t>(std::ceil(rows * percent / 100.0 - 1e-9)));
}

// ---- text functions ------------------------------------------------------------------

void fn_len(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int64(context, static_cast<std::int64_t>(text_arg(argv[0]).view().size()));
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

void fn_left(sqlite3_context* context, int, sqlite3_value** argv) {
    const size_t count = count_arg(argv[1]);
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg source(argv[0]);
    result_text(context, source.view().substr(0, count));
}

void fn_right(sqlite3_context* context, int, sqlite3_value** argv) {
    const size_t count = count_arg(argv[1]);
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg source(argv[0]);
    const auto view = source.view();
    result_text(context, view.substr(view.size() > count ? view.size() - count : 0));
}

void fn_mid(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const size_t start = count_arg(argv[1]);
    if (start < 1) {
        invalid_argument();
    }
    const size_t count = argc > 2 ? count_arg(argv[2]) : std::u16string_view::npos;
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg source(argv[0]);
    const auto view = source.view();
    result_text(context,
                start > view.size() ? std::u16string_view() : view.substr(start - 1, count));
}

text change_case(std::u16string_view source, bool upper) {
    text out(source.size() + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const auto* from = reinterpret_cast<const UChar*>(source.data());
        auto* to = reinterpret_cast<UChar*>(out.data());
        const int32_t length = upper
                                   ? u_strToUpper(to, static_cast<int32_t>(out.size()), from,
                                                  static_cast<int32_t>(source.size()), "", &status)
                                   : u_strToLower(to, static_cast<int32_t>(out.size()), from,
                                                  static_cast<int32_t>(source.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<size_t>(length), u'\0');
            continue;
        }
        if (U_FAILURE(status)) {
            return text(source);
        }
        out.resize(static_cast<size_t>(length));
        return out;
    }
    return text(source);
}

template <bool Upper>
void fn_case(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    result_text(context, change_case(text_arg(argv[0]).view(), Upper));
}

template <bool Left, bool Right>
void fn_trim(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg source(argv[0]);
    std::u16string_view view = source.view();
    while (Left && !view.empty() && view.front() == u' ') {
        view.remove_prefix(1);
    }
    while (Right && !view.empty() && view.back() == u' ') {
        view.remove_suffix(1);
    }
    result_text(context, view);
}

void fn_strreverse(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const text_arg source(argv[0]);
    text reversed(source.view().rbegin(), source.view().rend());
    result_text(context, reversed);
}

// Access refuses strings longer than this as "Out of string space"; it keeps a runaway
// Space() or String() from taking the machine's memory.
constexpr size_t longest_string = 64 * 1024 * 1024;

void fn_space(sqlite3_context* context, int, sqlite3_value** argv) {
    const size_t count = count_arg(argv[0]);
    if (count > longest_string) {
        fail(14, "Out of string space");
    }
    result_text(context, text(count, u' '));
}

void fn_string(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[1])) {
        invalid_null();
    }
    const size_t count = count_arg(argv[0]);
    if (count > longest_string) {
        fail(14, "Out of string space");
    }
    char16_t c = 0;
    if (sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const auto view = view16(argv[1]);
        if (view.empty()) {
            invalid_argument();
        }
        c = view.front();
    } else {
        const std::int64_t code = long_of(argv[1]);
        if (code < 0 || code > 0xFFFF) {
            invalid_argument();
        }
        c = static_cast<char16_t>(code);
    }
    result_text(context, text(count, c));
}

char32_t folded(char16_t c) {
    return static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

// Where needle occurs in haystack from position from (0-based), comparing as text or as
// binary; npos when it does not.
size_t find_text(std::u16string_view haystack, std::u16string_view needle, size_t from,
                 bool as_text) {
    if (!as_text) {
        return haystack.find(needle, from);
    }
    if (needle.size() > haystack.size()) {
        return std::u16string_view::npos;
    }
    for (size_t i = from; i + needle.size() <= haystack.size(); ++i) {
        size_t j = 0;
        while (j < needle.size() && folded(haystack[i + j]) == folded(needle[j])) {
            ++j;
        }
        if (j == needle.size()) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

bool compare_as_text(sqlite3_value* compare) {
    if (is_null(compare)) {
        invalid_null();
    }
    const std::int64_t mode = long_of(compare);
    if (mode < -1 || mode > 2) {
        invalid_argument();
    }
    return mode != 0;
}

void fn_instr(sqlite3_context* context, int, sqlite3_value** argv) {
    const size_t start = count_arg(argv[0]);
    if (start < 1) {
        invalid_argument();
    }
    const bool as_text = compare_as_text(argv[3]);
    if (is_null(argv[1]) || is_null(argv[2])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg haystack(argv[1]);
    const text_arg needle(argv[2]);
    if (start > haystack.view().size()) {
        sqlite3_result_int(context, 0);
        return;
    }
    if (needle.view().empty()) {
        sqlite3_result_int64(context, static_cast<std::int64_t>(start));
        return;
    }
    const size_t at = find_text(haystack.view(), needle.view(), start - 1, as_text);
    sqlite3_result_int64(context,
                         at == std::u16string_view::npos ? 0 : static_cast<std::int64_t>(at + 1));
}

void fn_replace(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (is_null(argv[0]) || is_null(argv[1]) || is_null(argv[2])) {
        invalid_null();
    }
    const size_t start = argc > 3 ? count_arg(argv[3]) : 1;
    if (start < 1) {
        invalid_argument();
    }
    const std::int64_t count = argc > 4 ? long_of(argv[4]) : -1;
    if (count < -1) {
        invalid_argument();
    }
    const bool as_text = argc > 5 ? compare_as_text(argv[5]) : false;
    const text_arg source(argv[0]);
    const text_arg find(argv[1]);
    const text_arg with(argv[2]);
    const auto view = source.view();
    if (start > view.size()) {
        result_text(context, u"");
        return;
    }
    // Replace gives the text from start on, as Access does.
    text out;
    size_t at = start - 1;
    std::int64_t done = 0;
    while (!find.view().empty() && (count < 0 || done < count)) {
        const size_t next = find_text(view, find.view(), at, as_text);
        if (next == std::u16string_view::npos) {
            break;
        }
        out += view.substr(at, next - at);
        out += with.view();
        at = next + find.view().size();
        ++done;
    }
    out += view.substr(at);
    result_text(context, out);
}

void fn_strcomp(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const bool as_text = argc > 2 ? compare_as_text(argv[2]) : true;
    if (is_null(argv[0]) || is_null(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg a(argv[0]);
    const text_arg b(argv[1]);
    int result = 0;
    if (as_text) {
        result = state_of(context).collator.compare(a.view(), b.view());
    } else {
        const int raw = a.view().compare(b.view());
        result = raw < 0 ? -1 : (raw > 0 ? 1 : 0);
    }
    sqlite3_result_int(context, result);
}

void fn_asc(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const text_arg source(argv[0]);
    if (source.view().empty()) {
        invalid_argument();
    }
    sqlite3_result_int(context, source.view().front());
}

void fn_chr(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const std::int64_t code = long_of(argv[0]);
    if (code < -32768 || code > 65535) {
        invalid_argument();
    }
    const char16_t c = static_cast<char16_t>(code & 0xFFFF);
    result_text(context, std::u16string_view(&c, 1));
}

void fn_val(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    sqlite3_result_double(context, jet_sql_val(text_arg(argv[0]).view()));
}

void fn_str(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const double value = number_of(argv[0]);
    text out = value >= 0 ? u" " : u"";
    jet_sql_append_number(out, value, 15);
    result_text(context, out);
}

template <int Base>
void fn_radix(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const std::int64_t value = long_of(argv[0]);
    if (value < INT32_MIN || value > UINT32_MAX) {
        overflow();
    }
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    if (value < 0) {
        bits = value >= -32768 ? (bits & 0xFFFF) : (bits & 0xFFFFFFFF);
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, Base == 16 ? "%llX" : "%llo",
                  static_cast<unsigned long long>(bits));
    text out;
    for (const char* p = buffer; *p != '\0'; ++p) {
        out += static_cast<char16_t>(*p);
    }
    result_text(context, out);
}

// ---- dates ---------------------------------------------------------------------------

enum class date_field { year, month, day, hour, minute, second };

template <date_field Field>
void fn_date_field(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const double date = date_of(argv[0]);
    if (!jet_sql_date_in_range(date)) {
        invalid_argument();
    }
    const jet_sql_datetime parts = jet_sql_date_parts(date, true);
    int value = 0;
    switch (Field) {
        case date_field::year:
            value = parts.year;
            break;
        case date_field::month:
            value = parts.month;
            break;
        case date_field::day:
            value = parts.day;
            break;
        case date_field::hour:
            value = parts.hour;
            break;
        case date_field::minute:
            value = parts.minute;
            break;
        case date_field::second:
            value = parts.second;
            break;
    }
    sqlite3_result_int(context, value);
}

double checked_date(sqlite3_value* value) {
    const double date = date_of(value);
    if (!jet_sql_date_in_range(date)) {
        invalid_argument();
    }
    return date;
}

void fn_weekday(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const int first_day = optional_int(argc, argv, 1, 1);
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int(context,
                       jet_sql_weekday(checked_date(argv[0]), first_day == 0 ? 1 : first_day));
}

void fn_datepart(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const int first_day = optional_int(argc, argv, 2, 1);
    const int first_week = optional_int(argc, argv, 3, 1);
    if (is_null(argv[1])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg interval(argv[0]);
    sqlite3_result_int64(context, jet_sql_date_part(interval.view(), checked_date(argv[1]),
                                                    first_day == 0 ? 1 : first_day,
                                                    first_week == 0 ? 1 : first_week));
}

void fn_dateadd(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0]) || is_null(argv[1])) {
        invalid_null();
    }
    if (is_null(argv[2])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg interval(argv[0]);
    result_date(context,
                jet_sql_date_add(interval.view(), number_of(argv[1]), checked_date(argv[2])));
}

void fn_datediff(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const int first_day = optional_int(argc, argv, 3, 1);
    const int first_week = optional_int(argc, argv, 4, 1);
    if (is_null(argv[1]) || is_null(argv[2])) {
        sqlite3_result_null(context);
        return;
    }
    const text_arg interval(argv[0]);
    sqlite3_result_int64(
        context,
        jet_sql_date_diff(interval.view(), checked_date(argv[1]), checked_date(argv[2]),
                          first_day == 0 ? 1 : first_day, first_week == 0 ? 1 : first_week));
}

void fn_dateserial(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        invalid_null();
    }
    result_date(context,
                jet_sql_date_serial(number_of(argv[0]), number_of(argv[1]), number_of(argv[2])));
}

void fn_timeserial(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        invalid_null();
    }
    result_date(context,
                jet_sql_time_serial(number_of(argv[0]), number_of(argv[1]), number_of(argv[2])));
}

void fn_datevalue(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    sqlite3_result_double(context, static_cast<double>(jet_sql_date_day(checked_date(argv[0]))));
}

void fn_timevalue(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    sqlite3_result_double(context, jet_sql_date_seconds(checked_date(argv[0])) / 86400.0);
}

constexpr std::array<std::u16string_view, 12> month_names = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr std::array<std::u16string_view, 7> day_names = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

bool abbreviate(int argc, sqlite3_value** argv, int index) {
    if (index >= argc) {
        return false;
    }
    if (is_null(argv[index])) {
        invalid_null();
    }
    return number_of(argv[index]) != 0;
}

void fn_monthname(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const std::int64_t month = long_of(argv[0]);
    if (month < 1 || month > 12) {
        invalid_argument();
    }
    const auto name = month_names[static_cast<size_t>(month - 1)];
    result_text(context, abbreviate(argc, argv, 1) ? name.substr(0, 3) : name);
}

void fn_weekdayname(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        invalid_null();
    }
    const std::int64_t day = long_of(argv[0]);
    const int first_day = optional_int(argc, argv, 2, 1);
    if (day < 1 || day > 7 || first_day < 0 || first_day > 7) {
        invalid_argument();
    }
    const int sunday_based = static_cast<int>((day - 1 + (first_day == 0 ? 1 : first_day) - 1) % 7);
    const auto name = day_names[static_cast<size_t>(sunday_based)];
    result_text(context, abbreviate(argc, argv, 1) ? name.substr(0, 3) : name);
}

void fn_now(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_double(context, jet_sql_now());
}

void fn_today(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_double(context, static_cast<double>(jet_sql_date_day(jet_sql_now())));
}

void fn_time(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_double(context, jet_sql_date_seconds(jet_sql_now()) / 86400.0);
}

void fn_timer(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_double(context, jet_sql_date_seconds(jet_sql_now()));
}

// ---- conversions ---------------------------------------------------------------------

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
    const auto value = jet_sql_currency_from(number_of(argv[0]));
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
        if (change_case(view, false) == u"true") {
            sqlite3_result_int(context, -1);
            return;
        }
        if (change_case(view, false) == u"false") {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    sqlite3_result_int(context, number_of(argv[0]) != 0 ? -1 : 0);
}

// ---- numbers -------------------------------------------------------------------------

enum class math { sgn, sqr, exp, log, sin, cos, tan, atn };

template <math Kind>
void fn_math(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    const double x = number_of(argv[0]);
    switch (Kind) {
        case math::sgn:
            sqlite3_result_int(context, x > 0 ? 1 : (x < 0 ? -1 : 0));
            return;
        case math::sqr:
            if (x < 0) {
                invalid_argument();
            }
            result_number(context, std::sqrt(x));
            return;
        case math::exp:
            result_number(context, std::exp(x));
            return;
        case math::log:
            if (x <= 0) {
                invalid_argument();
            }
            result_number(context, std::log(x));
            return;
        case math::sin:
            result_number(context, std::sin(x));
            return;
        case math::cos:
            result_number(context, std::cos(x));
            return;
        case math::tan:
            result_number(context, std::tan(x));
            return;
        case math::atn:
            result_number(context, std::atan(x));
            return;
    }
}

template <bool Floor>
void fn_int(sqlite3_context* context, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(context);
            return;
        case SQLITE_INTEGER:
            sqlite3_result_value(context, argv[0]);
            return;
        default: {
            const double x = number_of(argv[0]);
            result_number(context, Floor ? std::floor(x) : std::trunc(x));
        }
    }
}

void fn_round(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[1])) {
        invalid_null();
    }
    const std::int64_t digits = long_of(argv[1]);
    if (digits < 0 || digits > 22) {
        invalid_argument();
    }
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(context);
            return;
        case SQLITE_INTEGER:
            sqlite3_result_value(context, argv[0]);
            return;
        default: {
            const double x = number_of(argv[0]);
            const double scale = std::pow(10.0, static_cast<double>(digits));
            const double scaled = x * scale;
            if (!std::isfinite(scaled) || std::fabs(scaled) >= 4.5e15) {
                result_number(context, x);
                return;
            }
            result_number(context, jet_sql_round_even(scaled) / scale);
        }
    }
}

void fn_isnumeric(sqlite3_context* context, int, sqlite3_value** argv) {
    bool numeric = false;
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            numeric = true;
            break;
        case SQLITE_TEXT:
            numeric = jet_sql_parse_number(view16(argv[0])).has_value();
            break;
        default:
            break;
    }
    sqlite3_result_int(context, numeric ? 1 : 0);
}

void fn_isdate(sqlite3_context* context, int, sqlite3_value** argv) {
    bool date = false;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto parsed = jet_sql_parse_date(view16(argv[0]));
        date = parsed.has_value() && jet_sql_date_in_range(*parsed);
    }
    sqlite3_result_int(context, date ? 1 : 0);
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

// ---- aggregates ----------------------------------------------------------------------

using step_fn = void (*)(sqlite3_context*, int, sqlite3_value**);
using final_fn = void (*)(sqlite3_context*);

template <final_fn F>
void guarded_final(sqlite3_context* context) {
    try {
        F(context);
    } catch (const jet_sql_error& error) {
        report(context, error);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

struct kept_value {
    sqlite3_value* value;
    bool seen;
};

template <bool Last>
void first_last_step(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* kept = static_cast<kept_value*>(sqlite3_aggregate_context(context, sizeof(kept_value)));
    if (kept == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (kept->seen && !Last) {
        return;
    }
    sqlite3_value* copy = sqlite3_value_dup(argv[0]);
    if (copy == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_value_free(kept->value);
    kept->value = copy;
    kept->seen = true;
}

void first_last_final(sqlite3_context* context) {
    auto* kept = static_cast<kept_value*>(sqlite3_aggregate_context(context, 0));
    if (kept == nullptr || !kept->seen) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_value(context, kept->value);
    sqlite3_value_free(kept->value);
    kept->value = nullptr;
}

struct spread {
    std::int64_t count;
    double mean;
    double squares;  // sum of squared differences from the mean
};

void spread_step(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        return;
    }
    auto* s = static_cast<spread*>(sqlite3_aggregate_context(context, sizeof(spread)));
    if (s == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const double x = number_of(argv[0]);
    ++s->count;
    const double delta = x - s->mean;
    s->mean += delta / static_cast<double>(s->count);
    s->squares += delta * (x - s->mean);
}

template <bool Population, bool Root>
void spread_final(sqlite3_context* context) {
    auto* s = static_cast<spread*>(sqlite3_aggregate_context(context, 0));
    const std::int64_t needed = Population ? 1 : 2;
    if (s == nullptr || s->count < needed) {
        sqlite3_result_null(context);
        return;
    }
    const double variance = s->squares / static_cast<double>(Population ? s->count : s->count - 1);
    sqlite3_result_double(context, Root ? std::sqrt(variance) : variance);
}

template <step_fn F>
void guarded_step(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        F(context, argc, argv);
    } catch (const jet_sql_error& error) {
        report(context, error);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

// ---- registration --------------------------------------------------------------------

struct scalar {
    const char* name;
    int args;  // -1: any count
    scalar_fn function;
    bool deterministic;
};

constexpr int int16_min = -32768;

const scalar scalars[] = {
    {"jet_cstr", 2, guarded<fn_cstr>, true},
    {"jet_cstr_strict", 2, guarded<fn_cstr_strict>, true},
    {"jet_amp", 2, guarded<fn_amp>, true},
    {"jet_plus", 2, guarded<fn_plus>, true},
    {"jet_num", 1, guarded<fn_num>, true},
    {"jet_to_date", 1, guarded<fn_to_date>, true},
    {"jet_int_value", 1, guarded<fn_int_value>, true},
    {"jet_cur_round", 1, guarded<fn_cur_round>, true},
    {"jet_div", 2, guarded<fn_div>, true},
    {"jet_intdiv", 2, guarded<fn_intdiv>, true},
    {"jet_mod", 2, guarded<fn_mod>, true},
    {"jet_pow", 2, guarded<fn_pow>, true},
    {"jet_like", 2, guarded<fn_like>, true},
    {"jet_top_count", 2, guarded<fn_top_count>, true},
    {"jet_len", 1, guarded<fn_len>, true},
    {"jet_left", 2, guarded<fn_left>, true},
    {"jet_right", 2, guarded<fn_right>, true},
    {"jet_mid", -1, guarded<fn_mid>, true},
    {"jet_ucase", 1, guarded<fn_case<true>>, true},
    {"jet_lcase", 1, guarded<fn_case<false>>, true},
    {"jet_trim", 1, guarded<fn_trim<true, true>>, true},
    {"jet_ltrim", 1, guarded<fn_trim<true, false>>, true},
    {"jet_rtrim", 1, guarded<fn_trim<false, true>>, true},
    {"jet_strreverse", 1, guarded<fn_strreverse>, true},
    {"jet_space", 1, guarded<fn_space>, true},
    {"jet_string", 2, guarded<fn_string>, true},
    {"jet_replace", -1, guarded<fn_replace>, true},
    {"jet_strcomp", -1, guarded<fn_strcomp>, true},
    {"jet_asc", 1, guarded<fn_asc>, true},
    {"jet_chr", 1, guarded<fn_chr>, true},
    {"jet_val", 1, guarded<fn_val>, true},
    {"jet_str", 1, guarded<fn_str>, true},
    {"jet_hex", 1, guarded<fn_radix<16>>, true},
    {"jet_oct", 1, guarded<fn_radix<8>>, true},
    {"jet_instr", 4, guarded<fn_instr>, true},
    {"jet_year", 1, guarded<fn_date_field<date_field::year>>, true},
    {"jet_month", 1, guarded<fn_date_field<date_field::month>>, true},
    {"jet_day", 1, guarded<fn_date_field<date_field::day>>, true},
    {"jet_hour", 1, guarded<fn_date_field<date_field::hour>>, true},
    {"jet_minute", 1, guarded<fn_date_field<date_field::minute>>, true},
    {"jet_second", 1, guarded<fn_date_field<date_field::second>>, true},
    {"jet_weekday", -1, guarded<fn_weekday>, true},
    {"jet_datepart", -1, guarded<fn_datepart>, true},
    {"jet_dateadd", 3, guarded<fn_dateadd>, true},
    {"jet_datediff", -1, guarded<fn_datediff>, true},
    {"jet_dateserial", 3, guarded<fn_dateserial>, true},
    {"jet_timeserial", 3, guarded<fn_timeserial>, true},
    {"jet_datevalue", 1, guarded<fn_datevalue>, true},
    {"jet_timevalue", 1, guarded<fn_timevalue>, true},
    {"jet_monthname", -1, guarded<fn_monthname>, true},
    {"jet_weekdayname", -1, guarded<fn_weekdayname>, true},
    {"jet_now", 0, guarded<fn_now>, false},
    {"jet_date", 0, guarded<fn_today>, false},
    {"jet_time", 0, guarded<fn_time>, false},
    {"jet_timer", 0, guarded<fn_timer>, false},
    {"jet_clng", 1, guarded<fn_integer_conversion<INT32_MIN, INT32_MAX>>, true},
    {"jet_cint", 1, guarded<fn_integer_conversion<int16_min, 32767>>, true},
    {"jet_cbyte", 1, guarded<fn_integer_conversion<0, 255>>, true},
    {"jet_csng", 1, guarded<fn_csng>, true},
    {"jet_cdbl", 1, guarded<fn_cdbl>, true},
    {"jet_ccur", 1, guarded<fn_ccur>, true},
    {"jet_cdate", 1, guarded<fn_cdate>, true},
    {"jet_cbool", 1, guarded<fn_cbool>, true},
    {"jet_sgn", 1, guarded<fn_math<math::sgn>>, true},
    {"jet_sqr", 1, guarded<fn_math<math::sqr>>, true},
    {"jet_exp", 1, guarded<fn_math<math::exp>>, true},
    {"jet_log", 1, guarded<fn_math<math::log>>, true},
    {"jet_sin", 1, guarded<fn_math<math::sin>>, true},
    {"jet_cos", 1, guarded<fn_math<math::cos>>, true},
    {"jet_tan", 1, guarded<fn_math<math::tan>>, true},
    {"jet_atn", 1, guarded<fn_math<math::atn>>, true},
    {"jet_int", 1, guarded<fn_int<true>>, true},
    {"jet_fix", 1, guarded<fn_int<false>>, true},
    {"jet_round", 2, guarded<fn_round>, true},
    {"jet_isnumeric", 1, guarded<fn_isnumeric>, true},
    {"jet_isdate", 1, guarded<fn_isdate>, true},
    {"jet_format", 5, guarded<fn_format>, true},
};

struct aggregate {
    const char* name;
    step_fn step;
    final_fn final;
};

const aggregate aggregates[] = {
    {"jet_first", guarded_step<first_last_step<false>>, guarded_final<first_last_final>},
    {"jet_last", guarded_step<first_last_step<true>>, guarded_final<first_last_final>},
    {"jet_stdev", guarded_step<spread_step>, guarded_final<spread_final<false, true>>},
    {"jet_stdevp", guarded_step<spread_step>, guarded_final<spread_final<true, true>>},
    {"jet_var", guarded_step<spread_step>, guarded_final<spread_final<false, false>>},
    {"jet_varp", guarded_step<spread_step>, guarded_final<spread_final<true, false>>},
};

constexpr const char* sqlite_builtins[] = {"count", "sum",      "avg",  "min",  "max",
                                           "abs",   "coalesce", "char", "rank", "row_number"};

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x + 32);
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y + 32);
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

void jet_sql_register_functions(sqlite3* db, jet_sql_function_state& state) {
    for (const auto& f : scalars) {
        const int flags =
            SQLITE_UTF16 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, &state, f.function, nullptr,
                                       nullptr, nullptr) != SQLITE_OK) {
            throw tk_exception(std::string("Cannot register the function ") + f.name,
                               tk_exception::level_fatal);
        }
    }
    for (const auto& a : aggregates) {
        if (sqlite3_create_function_v2(db, a.name, 1, SQLITE_UTF16 | SQLITE_INNOCUOUS, &state,
                                       nullptr, a.step, a.final, nullptr) != SQLITE_OK) {
            throw tk_exception(std::string("Cannot register the function ") + a.name,
                               tk_exception::level_fatal);
        }
    }
}

bool jet_sql_function_allowed(std::string_view name) {
    for (const auto& f : scalars) {
        if (equals_ignoring_case(name, f.name)) {
            return true;
        }
    }
    for (const auto& a : aggregates) {
        if (equals_ignoring_case(name, a.name)) {
            return true;
        }
    }
    for (const auto* builtin : sqlite_builtins) {
        if (equals_ignoring_case(name, builtin)) {
            return true;
        }
    }
    return false;
}
