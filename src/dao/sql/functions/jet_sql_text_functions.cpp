#include "dao/sql/functions/jet_sql_function_support.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "dao/sql/common/jet_sql_convert.h"

// Access's text functions; lengths and positions count UTF-16 code units, as Access does.

using namespace jet_sql_fn;

namespace {

void fn_len(sqlite3_context* context, int, sqlite3_value** argv) {
    if (is_null(argv[0])) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int64(context, static_cast<std::int64_t>(text_arg(argv[0]).view().size()));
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

}  // namespace

std::span<const scalar> jet_sql_fn::text_functions() {
    static const scalar functions[] = {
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
    };
    return functions;
}
