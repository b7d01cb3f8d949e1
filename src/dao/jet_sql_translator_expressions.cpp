#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cmath>
#include <cstdio>

#include "dao/jet_sql_date.h"
#include "dao/jet_sql_error.h"
#include "dao/jet_sql_translator_internal.h"
#include "tk/tk_utf.h"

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

namespace {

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

// The type of + - * on two numbers: at least Long, a Single meeting a Long makes a Double.
jet_sql_type arithmetic_type(jet_sql_type a, jet_sql_type b) {
    const int ra = numeric_rank(a);
    const int rb = numeric_rank(b);
    const int high = std::max(ra, rb);
    if (high == 6) {
        return jet_sql_double;
    }
    if (high == 5) {
        return std::min(ra, rb) >= 3 ? jet_sql_double : jet_sql_single;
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

}  // namespace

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

// ---- expressions ------------------------------------------------------------------------

typed translator::expr(const jet_sql_expr& e, scope& s) {
    typed t;
    switch (e.kind) {
        case jet_sql_expr_kind::null_literal:
        case jet_sql_expr_kind::integer_literal:
        case jet_sql_expr_kind::real_literal:
        case jet_sql_expr_kind::text_literal:
        case jet_sql_expr_kind::date_literal:
        case jet_sql_expr_kind::boolean_literal:
            t = literal(e);
            break;
        case jet_sql_expr_kind::column:
            t = column(e, s);
            break;
        case jet_sql_expr_kind::star:
            throw jet_sql_error::in_expression(jet_sql_error::missing_operator,
                                               "Syntax error (missing operator)", source_text(e));
        case jet_sql_expr_kind::unary:
            t = unary(e, s);
            break;
        case jet_sql_expr_kind::binary:
            t = binary(e, s);
            break;
        case jet_sql_expr_kind::is_null: {
            const typed operand = expr(*e.args[0], s);
            t.sql = u"(" + value_sql(operand) + (e.negated ? u" IS NOT NULL)" : u" IS NULL)");
            t.type = jet_sql_boolean;
            t.logical = true;
            absorb(t, operand);
            break;
        }
        case jet_sql_expr_kind::between:
            t = between(e, s);
            break;
        case jet_sql_expr_kind::in_list:
            t = in_list(e, s);
            break;
        case jet_sql_expr_kind::in_select:
            t = in_select(e, s);
            break;
        case jet_sql_expr_kind::quantified:
            t = quantified(e, s);
            break;
        case jet_sql_expr_kind::exists: {
            const query_result sub = query(*e.select, &s);
            t.sql = u"(EXISTS (" + sub.sql + u"))";
            t.type = jet_sql_boolean;
            t.logical = true;
            break;
        }
        case jet_sql_expr_kind::like:
            t = like(e, s);
            break;
        case jet_sql_expr_kind::call:
            t = call(e, s);
            break;
        case jet_sql_expr_kind::subquery:
            t = subquery(e, s);
            break;
    }
    if (t.node == nullptr || !e.parenthesized) {
        t.node = &e;
    }
    if (e.parenthesized) {
        t.plain = false;
    }
    if (!t.loose.empty()) {
        const text key = value_sql(t);
        for (const auto& group : s.group_sql) {
            if (group == key) {
                t.loose.clear();
                break;
            }
        }
    }
    return t;
}

typed translator::literal(const jet_sql_expr& e) {
    typed t;
    t.plain = true;
    t.node = &e;
    switch (e.kind) {
        case jet_sql_expr_kind::null_literal:
            t.sql = u"NULL";
            break;
        case jet_sql_expr_kind::integer_literal:
            t.sql = number(e.integer);
            t.type =
                (e.integer >= INT32_MIN && e.integer <= INT32_MAX) ? jet_sql_long : jet_sql_double;
            break;
        case jet_sql_expr_kind::real_literal:
            t.sql = real_literal(e.real);
            t.type = jet_sql_double;
            break;
        case jet_sql_expr_kind::text_literal:
            t.sql = quote(e.text);
            t.type = jet_sql_text;
            t.size = static_cast<std::int32_t>(std::max<size_t>(e.text.size(), 1));
            if (t.size > 255) {
                t.type = jet_sql_memo;
                t.size = 0;
            }
            break;
        case jet_sql_expr_kind::date_literal:
            t.sql = real_literal(e.real);
            t.type = jet_sql_date;
            break;
        case jet_sql_expr_kind::boolean_literal:
            t.sql = e.integer != 0 ? u"(-1)" : u"0";
            t.type = jet_sql_boolean;
            break;
        default:
            break;
    }
    return t;
}

typed translator::column(const jet_sql_expr& e, scope& s) {
    for (scope* sc = &s; sc != nullptr; sc = sc->outer) {
        const range* found_range = nullptr;
        const range_column* found = nullptr;
        size_t found_index = 0;
        int matches = 0;
        for (size_t i = 0; i < sc->ranges.size(); ++i) {
            const range& r = sc->ranges[i];
            if (!e.qualifier.empty() && !same_name(r.name, e.qualifier)) {
                continue;
            }
            for (const auto& c : r.columns) {
                if (same_name(c.name, e.name)) {
                    ++matches;
                    found_range = &r;
                    found = &c;
                    found_index = i;
                }
            }
        }
        if (matches > 1) {
            throw jet_sql_error(jet_sql_error::ambiguous_field,
                                "The specified field '" + tk_utf16_to_utf8(source_text(e)) +
                                    "' could refer to more than one table listed in the FROM "
                                    "clause of your SQL statement.");
        }
        if (matches == 1) {
            typed t;
            t.sql = found->sql;
            t.type = found->type;
            t.size = found->size;
            t.precision = found->precision;
            t.scale = found->scale;
            t.collated = found->collated;
            t.plain = true;
            t.origin_table = found->origin_table;
            t.origin_column = found->origin_column;
            t.column_name = found->name;
            t.range_name = found_range->name;
            if (found->table != nullptr) {
                uses_[found->table].insert(found->table_column);
            }
            if (sc == &s) {
                if (found_index < 64) {
                    t.ranges = std::uint64_t{1} << found_index;
                }
                if (s.aggregate_depth == 0) {
                    t.loose.push_back(&e);
                }
            }
            return t;
        }
        // Access lets a query use the alias of an earlier select item.
        if (sc == &s && e.qualifier.empty() && s.outputs != nullptr && s.resolving_alias == 0) {
            for (const auto& out : *s.outputs) {
                if (out.named && !out.plain_column && same_name(out.name, e.name)) {
                    typed t = out.value;
                    t.plain = false;
                    t.origin_table.clear();
                    t.origin_column.clear();
                    return t;
                }
            }
        }
    }
    if (e.qualifier.empty()) {
        bool found = false;
        typed t = zero_argument_function(e, e.name, found);
        if (found) {
            return t;
        }
    }
    unknown_names_.emplace_back(source_text(e));
    typed t;
    t.sql = u"NULL";
    return t;
}

typed translator::unary(const jet_sql_expr& e, scope& s) {
    const typed a = expr(*e.args[0], s);
    typed t;
    absorb(t, a);
    const jet_sql_type type = effective(a);
    switch (e.op) {
        case jet_sql_op::plus:
            t = a;
            t.plain = false;
            t.origin_table.clear();
            t.origin_column.clear();
            return t;
        case jet_sql_op::negate:
            if (type == jet_sql_null_type) {
                t.sql = u"NULL";
            } else if (jet_sql_is_text(type) || jet_sql_is_binary(type) ||
                       type == jet_sql_decimal) {
                t.sql = u"(-" + number_sql(a) + u")";
                t.type = jet_sql_double;
            } else {
                t.sql = u"(-" + value_sql(a) + u")";
                t.type = (type == jet_sql_boolean || type == jet_sql_byte) ? jet_sql_integer : type;
            }
            return t;
        case jet_sql_op::logical_not:
            if (booleanish(a)) {
                t.sql = a.type == jet_sql_null_type ? u"NULL" : u"(NOT " + bool01(a) + u")";
                t.type = jet_sql_boolean;
                t.logical = true;
            } else {
                const text operand = jet_sql_is_integral(type)
                                         ? value_sql(a)
                                         : u"jet_int_value(" + number_sql(a) + u")";
                t.sql = u"(~" + operand + u")";
                t.type = type == jet_sql_big_int ? jet_sql_big_int : jet_sql_long;
            }
            return t;
        default:
            break;
    }
    return t;
}

typed translator::binary(const jet_sql_expr& e, scope& s) {
    typed a = expr(*e.args[0], s);
    typed b = expr(*e.args[1], s);
    typed t;
    switch (e.op) {
        case jet_sql_op::equal:
        case jet_sql_op::not_equal:
        case jet_sql_op::less:
        case jet_sql_op::less_equal:
        case jet_sql_op::greater:
        case jet_sql_op::greater_equal:
            t = compare(e.op, a, b, e);
            break;
        case jet_sql_op::logical_and:
        case jet_sql_op::logical_or:
        case jet_sql_op::logical_xor:
        case jet_sql_op::logical_eqv:
        case jet_sql_op::logical_imp:
            t = logical(e.op, a, b);
            break;
        default:
            t = arithmetic(e.op, a, b, e);
            break;
    }
    absorb(t, a);
    absorb(t, b);
    return t;
}

typed translator::arithmetic(jet_sql_op op, typed a, typed b, const jet_sql_expr& e) {
    (void)e;
    typed t;
    const jet_sql_type ta = effective(a);
    const jet_sql_type tb = effective(b);
    if (op == jet_sql_op::concat) {
        t.sql = u"jet_amp(" + text_sql(a) + u", " + text_sql(b) + u")";
        const std::int32_t bound_a = text_bound(a);
        const std::int32_t bound_b = text_bound(b);
        if (bound_a < 0 || bound_b < 0 || bound_a + bound_b > 255) {
            t.type = jet_sql_memo;
        } else {
            t.type = jet_sql_text;
            t.size = std::max(bound_a + bound_b, 1);
        }
        return t;
    }
    const text na = number_sql(a);
    const text nb = number_sql(b);
    switch (op) {
        case jet_sql_op::divide:
            t.sql = u"jet_div(" + na + u", " + nb + u")";
            t.type = jet_sql_double;
            return t;
        case jet_sql_op::int_divide:
        case jet_sql_op::modulo:
            t.sql =
                (op == jet_sql_op::modulo ? u"jet_mod(" : u"jet_intdiv(") + na + u", " + nb + u")";
            t.type =
                (ta == jet_sql_big_int || tb == jet_sql_big_int) ? jet_sql_big_int : jet_sql_long;
            return t;
        case jet_sql_op::power:
            t.sql = u"jet_pow(" + na + u", " + nb + u")";
            t.type = jet_sql_double;
            return t;
        default:
            break;
    }
    const text symbol = u" " + op_symbol(op) + u" ";
    if (ta == jet_sql_null_type || tb == jet_sql_null_type) {
        t.sql = u"NULL";
        t.type = ta == jet_sql_null_type ? tb : ta;
        t.size = t.type == ta ? a.size : b.size;
        return t;
    }
    const bool text_a = jet_sql_is_text(ta);
    const bool text_b = jet_sql_is_text(tb);
    if (op == jet_sql_op::add && text_a && text_b) {
        // + joins two texts, and gives Null when either is Null.
        t.sql = u"(" + a.sql + u" || " + b.sql + u")";
        const std::int32_t bound_a = text_bound(a);
        const std::int32_t bound_b = text_bound(b);
        if (bound_a < 0 || bound_b < 0 || bound_a + bound_b > 255) {
            t.type = jet_sql_memo;
        } else {
            t.type = jet_sql_text;
            t.size = std::max(bound_a + bound_b, 1);
        }
        return t;
    }
    if (op == jet_sql_op::add && (text_a || text_b)) {
        // A text and a number add when the text reads as a number, as in Access.
        t.sql = u"jet_plus(" + (text_a ? a.sql : na) + u", " + (text_b ? b.sql : nb) + u")";
        t.type = jet_sql_double;
        return t;
    }
    if (text_a || text_b || jet_sql_is_binary(ta) || jet_sql_is_binary(tb)) {
        t.sql = u"(" + na + symbol + nb + u")";
        t.type = jet_sql_double;
        return t;
    }
    if (ta == jet_sql_date || tb == jet_sql_date) {
        t.sql = u"(" + na + symbol + nb + u")";
        if (op == jet_sql_op::multiply) {
            t.type = jet_sql_double;
        } else if (op == jet_sql_op::subtract && ta == jet_sql_date && tb == jet_sql_date) {
            t.type = jet_sql_double;  // days between two dates
        } else {
            t.type = jet_sql_date;
        }
        return t;
    }
    if (ta == jet_sql_currency || tb == jet_sql_currency) {
        t.type = jet_sql_currency;
        const bool both = ta == tb;
        const typed& money = ta == jet_sql_currency ? a : b;
        const typed& other = ta == jet_sql_currency ? b : a;
        const jet_sql_type other_type = ta == jet_sql_currency ? tb : ta;
        if (op == jet_sql_op::multiply) {
            if (both) {
                t.sql = u"jet_cur_round((" + a.sql + u" * " + b.sql + u") / 10000.0)";
            } else if (jet_sql_is_integral(other_type)) {
                t.sql = u"(" + money.sql + u" * " + value_sql(other) + u")";
            } else {
                t.sql = u"jet_cur_round(" + money.sql + u" * " + number_sql(other) + u")";
            }
            return t;
        }
        auto scaled = [&](const typed& side) -> text {
            if (effective(side) == jet_sql_currency) {
                return side.sql;
            }
            if (jet_sql_is_integral(effective(side))) {
                return u"(" + value_sql(side) + u" * 10000)";
            }
            return u"(" + number_sql(side) + u" * 10000.0)";
        };
        const text sum = u"(" + scaled(a) + symbol + scaled(b) + u")";
        t.sql = (both || jet_sql_is_integral(other_type)) ? sum : u"jet_cur_round" + sum;
        return t;
    }
    // A small integer literal is an Integer, so a Single times 2 stays a Single.
    auto literal_type = [](const typed& side, jet_sql_type type) {
        return (is_integer_literal(side) && side.node->integer >= INT16_MIN &&
                side.node->integer <= INT16_MAX)
                   ? jet_sql_integer
                   : type;
    };
    t.sql = u"(" + na + symbol + nb + u")";
    t.type = arithmetic_type(literal_type(a, ta), literal_type(b, tb));
    return t;
}

typed translator::logical(jet_sql_op op, typed a, typed b) {
    typed t;
    if (booleanish(a) && booleanish(b)) {
        t.type = jet_sql_boolean;
        t.logical = true;
        const text ca = a.type == jet_sql_null_type ? u"NULL" : condition_sql(a);
        const text cb = b.type == jet_sql_null_type ? u"NULL" : condition_sql(b);
        switch (op) {
            case jet_sql_op::logical_and:
                t.sql = u"(" + ca + u" AND " + cb + u")";
                break;
            case jet_sql_op::logical_or:
                t.sql = u"(" + ca + u" OR " + cb + u")";
                break;
            case jet_sql_op::logical_xor:
                t.sql = u"(" + bool01(a) + u" <> " + bool01(b) + u")";
                break;
            case jet_sql_op::logical_eqv:
                t.sql = u"(" + bool01(a) + u" = " + bool01(b) + u")";
                break;
            default:
                t.sql = u"((NOT " + bool01(a) + u") OR " + bool01(b) + u")";
                break;
        }
        return t;
    }
    // On numbers Access's logical operators work bit by bit.
    auto integer = [&](const typed& side) -> text {
        if (jet_sql_is_integral(effective(side))) {
            return value_sql(side);
        }
        return u"jet_int_value(" + number_sql(side) + u")";
    };
    const text ia = integer(a);
    const text ib = integer(b);
    switch (op) {
        case jet_sql_op::logical_and:
            t.sql = u"(" + ia + u" & " + ib + u")";
            break;
        case jet_sql_op::logical_or:
            t.sql = u"(" + ia + u" | " + ib + u")";
            break;
        case jet_sql_op::logical_xor:
            t.sql = u"((" + ia + u" | " + ib + u") - (" + ia + u" & " + ib + u"))";
            break;
        case jet_sql_op::logical_eqv:
            t.sql = u"(~((" + ia + u" | " + ib + u") - (" + ia + u" & " + ib + u")))";
            break;
        default:
            t.sql = u"((~" + ia + u") | " + ib + u")";
            break;
    }
    t.type = (effective(a) == jet_sql_big_int || effective(b) == jet_sql_big_int) ? jet_sql_big_int
                                                                                  : jet_sql_long;
    return t;
}

std::pair<text, text> translator::comparable(const typed& a, const typed& b,
                                             const jet_sql_expr& e) {
    (void)e;
    const jet_sql_type ta = effective(a);
    const jet_sql_type tb = effective(b);
    if (ta == jet_sql_null_type || tb == jet_sql_null_type) {
        return {ta == jet_sql_null_type ? u"NULL" : value_sql(a),
                tb == jet_sql_null_type ? u"NULL" : value_sql(b)};
    }
    const bool text_a = jet_sql_is_text(ta);
    const bool text_b = jet_sql_is_text(tb);
    if (text_a && text_b) {
        if (a.collated || b.collated) {
            return {a.sql, b.sql};
        }
        return {u"(" + a.sql + text(collate_suffix) + u")", b.sql};
    }
    if ((ta == jet_sql_date && text_b) || (tb == jet_sql_date && text_a)) {
        const typed& date = ta == jet_sql_date ? a : b;
        const typed& other = ta == jet_sql_date ? b : a;
        text other_sql;
        if (is_text_literal(other)) {
            const auto value = jet_sql_parse_date(other.node->text);
            if (!value) {
                type_mismatch();
            }
            other_sql = real_literal(*value);
        } else {
            other_sql = date_sql(other);
        }
        return ta == jet_sql_date ? std::pair{date.sql, other_sql} : std::pair{other_sql, date.sql};
    }
    if (ta == jet_sql_guid || tb == jet_sql_guid) {
        const typed& guid = ta == jet_sql_guid ? a : b;
        const typed& other = ta == jet_sql_guid ? b : a;
        text other_sql;
        if (effective(other) == jet_sql_guid) {
            other_sql = other.sql;
        } else if (!is_text_literal(other) || !guid_blob(other.node->text, other_sql)) {
            type_mismatch();
        }
        return ta == jet_sql_guid ? std::pair{guid.sql, other_sql} : std::pair{other_sql, guid.sql};
    }
    if (jet_sql_is_binary(ta) || jet_sql_is_binary(tb)) {
        if (!(jet_sql_is_binary(ta) && jet_sql_is_binary(tb))) {
            type_mismatch();
        }
        return {a.sql, b.sql};
    }
    if (text_a || text_b) {
        // A text column against a number, as written, is refused as Access refuses it;
        // computed values are compared as numbers.
        if (a.plain && b.plain) {
            type_mismatch();
        }
        return {number_sql(a), number_sql(b)};
    }
    if (ta == jet_sql_currency && tb == jet_sql_currency) {
        return {a.sql, b.sql};
    }
    if (ta == jet_sql_currency && is_integer_literal(b) && !b.node->parenthesized) {
        return {a.sql, u"(" + b.sql + u" * 10000)"};
    }
    if (tb == jet_sql_currency && is_integer_literal(a) && !a.node->parenthesized) {
        return {u"(" + a.sql + u" * 10000)", b.sql};
    }
    return {number_sql(a), number_sql(b)};
}

typed translator::compare(jet_sql_op op, const typed& a, const typed& b, const jet_sql_expr& e) {
    const auto [left, right] = comparable(a, b, e);
    typed t;
    t.sql = u"(" + left + u" " + op_symbol(op) + u" " + right + u")";
    t.type = jet_sql_boolean;
    t.logical = true;
    return t;
}

typed translator::between(const jet_sql_expr& e, scope& s) {
    const typed x = expr(*e.args[0], s);
    const typed low = expr(*e.args[1], s);
    const typed high = expr(*e.args[2], s);
    const auto [l1, r1] = comparable(x, low, e);
    const auto [l2, r2] = comparable(x, high, e);
    typed t;
    t.sql = u"(" + l1 + u" >= " + r1 + u" AND " + l2 + u" <= " + r2 + u")";
    if (e.negated) {
        t.sql = u"(NOT " + t.sql + u")";
    }
    t.type = jet_sql_boolean;
    t.logical = true;
    absorb(t, x);
    absorb(t, low);
    absorb(t, high);
    return t;
}

typed translator::in_list(const jet_sql_expr& e, scope& s) {
    const typed x = expr(*e.args[0], s);
    typed t;
    absorb(t, x);
    std::vector<std::pair<text, text>> pairs;
    bool same_left = true;
    for (size_t i = 1; i < e.args.size(); ++i) {
        const typed item = expr(*e.args[i], s);
        absorb(t, item);
        pairs.push_back(comparable(x, item, e));
        same_left = same_left && pairs.back().first == pairs.front().first;
    }
    if (same_left) {
        t.sql = u"(" + pairs.front().first + u" IN (";
        for (size_t i = 0; i < pairs.size(); ++i) {
            t.sql += (i == 0 ? u"" : u", ") + pairs[i].second;
        }
        t.sql += u"))";
    } else {
        t.sql = u"(";
        for (size_t i = 0; i < pairs.size(); ++i) {
            t.sql += (i == 0 ? u"" : u" OR ") +
                     (u"(" + pairs[i].first + u" = " + pairs[i].second + u")");
        }
        t.sql += u")";
    }
    if (e.negated) {
        t.sql = u"(NOT " + t.sql + u")";
    }
    t.type = jet_sql_boolean;
    t.logical = true;
    return t;
}

namespace {

typed sub_column(const query_result& sub, const text& alias) {
    if (sub.outputs.size() != 1) {
        throw jet_sql_error(jet_sql_error::subquery_fields,
                            "You have written a subquery that can return more than one field "
                            "without using the EXISTS reserved word in the main query's FROM "
                            "clause. Revise the SELECT statement of the subquery to request only "
                            "one field.");
    }
    typed column = sub.outputs[0].value;
    column.sql = alias + u".c0";
    column.type = column.logical ? jet_sql_boolean : column.type;
    column.logical = false;
    column.collated = jet_sql_is_text(column.type);
    column.plain = false;
    column.node = nullptr;
    column.loose.clear();
    column.ranges = 0;
    column.aggregate = false;
    return column;
}

}  // namespace

typed translator::in_select(const jet_sql_expr& e, scope& s) {
    const typed x = expr(*e.args[0], s);
    const query_result sub = query(*e.select, &s);
    const text alias = new_alias();
    const typed column = sub_column(sub, alias);
    auto [left, right] = comparable(x, column, e);
    if (jet_sql_is_text(effective(x)) && jet_sql_is_text(column.type) && !x.collated) {
        left = u"(" + x.sql + text(collate_suffix) + u")";
    }
    typed t;
    absorb(t, x);
    t.sql = u"(" + left + u" IN (SELECT " + right + u" FROM (" + sub.sql + u") AS " + alias + u"))";
    if (e.negated) {
        t.sql = u"(NOT " + t.sql + u")";
    }
    t.type = jet_sql_boolean;
    t.logical = true;
    return t;
}

typed translator::quantified(const jet_sql_expr& e, scope& s) {
    const typed x = expr(*e.args[0], s);
    const query_result sub = query(*e.select, &s);
    const text alias = new_alias();
    const typed column = sub_column(sub, alias);
    auto [left, right] = comparable(x, column, e);
    if (jet_sql_is_text(effective(x)) && jet_sql_is_text(column.type)) {
        left = u"(" + x.sql + text(collate_suffix) + u")";
    }
    const text test = u"(" + left + u" " + op_symbol(e.op) + u" " + right + u")";
    typed t;
    absorb(t, x);
    if (e.name == u"ALL") {
        // A row for which the comparison is not true (false or unknown) disproves ALL.
        t.sql = u"(NOT EXISTS (SELECT 1 FROM (" + sub.sql + u") AS " + alias + u" WHERE " + test +
                u" IS NOT 1))";
    } else {
        t.sql =
            u"(EXISTS (SELECT 1 FROM (" + sub.sql + u") AS " + alias + u" WHERE " + test + u"))";
    }
    t.type = jet_sql_boolean;
    t.logical = true;
    return t;
}

typed translator::like(const jet_sql_expr& e, scope& s) {
    const typed x = expr(*e.args[0], s);
    const typed pattern = expr(*e.args[1], s);
    typed t;
    t.sql = u"jet_like(" + text_sql(x) + u", " + text_sql(pattern) + u")";
    if (e.negated) {
        t.sql = u"(NOT " + t.sql + u")";
    }
    t.type = jet_sql_boolean;
    t.logical = true;
    absorb(t, x);
    absorb(t, pattern);
    return t;
}

typed translator::subquery(const jet_sql_expr& e, scope& s) {
    const query_result sub = query(*e.select, &s);
    if (sub.outputs.size() != 1) {
        sub_column(sub, u"");  // raises the error
    }
    typed t = sub.outputs[0].value;
    t.sql = u"(" + sub.sql + u")";
    t.type = t.logical ? jet_sql_boolean : t.type;
    t.logical = false;
    t.collated = false;
    t.plain = false;
    t.loose.clear();
    t.ranges = 0;
    t.aggregate = false;
    t.origin_table.clear();
    t.origin_column.clear();
    return t;
}

}  // namespace jet_sql_detail
