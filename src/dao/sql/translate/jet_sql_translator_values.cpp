#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cmath>
#include <cstdio>

#include "dao/sql/common/jet_sql_date.h"
#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/translate/jet_sql_translator_internal.h"
#include "tk/text/tk_utf.h"

namespace jet_sql_detail {

// ---- shared helpers ------------------------------------------------------------------

text ascii(std::string_view value) {
    return text(value.begin(), value.end());
}

text quote(std::u16string_view value) {
    // SQLite ends a statement at a NUL character, so NULs inside a literal are spelled out.
    text out = u"'";
    bool spelled = false;
    for (char16_t c : value) {
        if (c == u'\'') {
            out += u"''";
        } else if (c == 0) {
            out += u"' || char(0) || '";
            spelled = true;
        } else {
            out += c;
        }
    }
    out += u'\'';
    return spelled ? u"(" + out + u")" : out;
}

text real_literal(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    text out = ascii(buffer);
    if (out.find_first_of(u".eEn") == text::npos) {
        out += u".0";
    }
    return value < 0 ? u"(" + out + u")" : out;
}

bool same_name(std::u16string_view a, std::u16string_view b) {
    if (a.size() == b.size() && a == b) {
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int result =
        u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                         reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()),
                         U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) && result == 0;
}

bool same_ascii(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t c = a[i];
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - 32);
        }
        char d = b[i];
        if (d >= 'a' && d <= 'z') {
            d = static_cast<char>(d - 32);
        }
        if (c != static_cast<char16_t>(d)) {
            return false;
        }
    }
    return true;
}

text translator::number(std::int64_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return ascii(buffer);
}

void translator::type_mismatch() const {
    throw jet_sql_error(jet_sql_error::criteria_type_mismatch,
                        "Data type mismatch in criteria expression.");
}

// ---- typing helpers

bool booleanish(const typed& t) {
    return t.logical || t.type == jet_sql_boolean || t.type == jet_sql_null_type;
}

// A condition that is 1 for True, 0 for False, NULL for Null.
text bool01(const typed& t) {
    if (t.logical) {
        return t.sql;
    }
    if (t.type == jet_sql_null_type) {
        return u"NULL";
    }
    return u"(" + t.sql + u" <> 0)";
}

jet_sql_type effective(const typed& t) {
    return t.logical ? jet_sql_boolean : t.type;
}

text type_code(jet_sql_type type) {
    return translator::number(static_cast<int>(type));
}

// The longest text of a value, -1 when unbounded.
std::int32_t text_bound(const typed& t) {
    if (jet_sql_is_text(t.type)) {
        return (t.type == jet_sql_memo || t.size <= 0) ? -1 : t.size;
    }
    return t.type == jet_sql_null_type ? 0 : number_text_size;
}

void absorb(typed& out, const typed& in) {
    out.aggregate = out.aggregate || in.aggregate;
    out.ranges |= in.ranges;
    out.loose.insert(out.loose.end(), in.loose.begin(), in.loose.end());
}

namespace {

int numeric_rank(jet_sql_type type) {
    switch (type) {
        case jet_sql_boolean:
        case jet_sql_null_type:
            return 0;
        case jet_sql_byte:
            return 1;
        case jet_sql_integer:
            return 2;
        case jet_sql_long:
            return 3;
        case jet_sql_big_int:
            return 4;
        case jet_sql_single:
            return 5;
        default:
            return 6;  // Double, Decimal, Date, text read as numbers
    }
}

}  // namespace

// The type of + - * on two numbers: at least Long, Double as soon as a Single takes part.
jet_sql_type arithmetic_type(jet_sql_type a, jet_sql_type b) {
    const int ra = numeric_rank(a);
    const int rb = numeric_rank(b);
    const int high = std::max(ra, rb);
    if (high >= 5) {
        // Access computes with a Single as the Double it is exactly: a Single 0.15 is
        // 0.150000005960464 in an expression.
        return jet_sql_double;
    }
    return high == 4 ? jet_sql_big_int : jet_sql_long;
}

text op_symbol(jet_sql_op op) {
    switch (op) {
        case jet_sql_op::equal:
            return u"=";
        case jet_sql_op::not_equal:
            return u"<>";
        case jet_sql_op::less:
            return u"<";
        case jet_sql_op::less_equal:
            return u"<=";
        case jet_sql_op::greater:
            return u">";
        case jet_sql_op::greater_equal:
            return u">=";
        case jet_sql_op::add:
            return u"+";
        case jet_sql_op::subtract:
            return u"-";
        default:
            return u"*";
    }
}

bool is_text_literal(const typed& t) {
    return t.plain && t.node != nullptr && t.node->kind == jet_sql_expr_kind::text_literal;
}

bool is_integer_literal(const typed& t) {
    return t.plain && t.node != nullptr && t.node->kind == jet_sql_expr_kind::integer_literal;
}

// A GUID literal '{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}' as the 16 bytes Access stores
// (the first three groups little-endian).
bool guid_blob(std::u16string_view literal, text& blob) {
    std::u16string digits;
    for (char16_t c : literal) {
        if (c == u'{' || c == u'}' || c == u'-') {
            continue;
        }
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
        digits += c;
    }
    if (digits.size() != 32) {
        return false;
    }
    static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    blob = u"X'";
    for (int byte : order) {
        blob += digits.substr(static_cast<size_t>(byte) * 2, 2);
    }
    blob += u"'";
    return true;
}

// ---- representations ------------------------------------------------------------------

text translator::value_sql(const typed& t) {
    return t.logical ? u"(-" + t.sql + u")" : t.sql;
}

text translator::condition_sql(const typed& t) {
    return t.sql;
}

text translator::number_sql(const typed& t) {
    switch (t.type) {
        case jet_sql_currency:
            return u"(" + t.sql + u" / 10000.0)";
        case jet_sql_decimal:
            return u"CAST(" + t.sql + u" AS REAL)";
        case jet_sql_text:
        case jet_sql_memo:
        case jet_sql_binary:
        case jet_sql_long_binary:
        case jet_sql_guid:
            return u"jet_num(" + t.sql + u")";
        case jet_sql_null_type:
            return u"NULL";
        default:
            return value_sql(t);
    }
}

text translator::text_sql(const typed& t) {
    if (jet_sql_is_text(t.type)) {
        return t.sql;
    }
    if (t.type == jet_sql_null_type) {
        return u"NULL";
    }
    return u"jet_cstr(" + value_sql(t) + u", " + type_code(effective(t)) + u")";
}

text translator::date_sql(const typed& t) {
    if (t.type == jet_sql_date) {
        return t.sql;
    }
    if (jet_sql_is_text(t.type)) {
        return u"jet_to_date(" + t.sql + u")";
    }
    return number_sql(t);
}

text translator::sort_sql(const typed& t) {
    if (jet_sql_is_text(t.type)) {
        return t.collated ? t.sql : u"(" + t.sql + text(collate_suffix) + u")";
    }
    if (t.type == jet_sql_decimal) {
        return number_sql(t);
    }
    return value_sql(t);
}

text translator::converted_sql(const typed& t, jet_sql_type target) {
    const jet_sql_type type = effective(t);
    if (type == jet_sql_null_type) {
        return u"NULL";
    }
    if (type == target) {
        return value_sql(t);
    }
    switch (target) {
        case jet_sql_currency:
            if (jet_sql_is_integral(type)) {
                return u"(" + value_sql(t) + u" * 10000)";
            }
            return u"jet_cur_round(" + number_sql(t) + u" * 10000.0)";
        case jet_sql_text:
        case jet_sql_memo:
            return text_sql(t);
        case jet_sql_single:
        case jet_sql_double:
            return number_sql(t);
        case jet_sql_date:
            return date_sql(t);
        case jet_sql_boolean:
        case jet_sql_byte:
        case jet_sql_integer:
        case jet_sql_long:
        case jet_sql_big_int:
            if (jet_sql_is_integral(type)) {
                return value_sql(t);
            }
            return u"jet_int_value(" + number_sql(t) + u")";
        default:
            return value_sql(t);
    }
}

jet_sql_type translator::unify(jet_sql_type a, jet_sql_type b) {
    if (a == jet_sql_null_type) {
        return b;
    }
    if (b == jet_sql_null_type || a == b) {
        return a;
    }
    if (jet_sql_is_text(a) || jet_sql_is_text(b)) {
        return (a == jet_sql_memo || b == jet_sql_memo || jet_sql_is_binary(a) ||
                jet_sql_is_binary(b))
                   ? jet_sql_memo
                   : jet_sql_text;
    }
    if (jet_sql_is_binary(a) || jet_sql_is_binary(b)) {
        return (jet_sql_is_binary(a) && jet_sql_is_binary(b)) ? jet_sql_long_binary : jet_sql_memo;
    }
    if (a == jet_sql_currency || b == jet_sql_currency) {
        return jet_sql_currency;
    }
    if (a == jet_sql_date || b == jet_sql_date || a == jet_sql_decimal || b == jet_sql_decimal) {
        return jet_sql_double;
    }
    const int ra = numeric_rank(a);
    const int rb = numeric_rank(b);
    if (std::max(ra, rb) == 5 && std::min(ra, rb) >= 3) {
        return jet_sql_double;
    }
    return ra >= rb ? a : b;
}

std::int32_t translator::unify_size(const typed& a, const typed& b, jet_sql_type type) {
    if (!jet_sql_is_text(type) || type == jet_sql_memo) {
        return 0;
    }
    const std::int32_t bound_a = text_bound(a);
    const std::int32_t bound_b = text_bound(b);
    if (bound_a < 0 || bound_b < 0) {
        return 0;
    }
    return std::max(bound_a, bound_b);
}

}  // namespace jet_sql_detail
