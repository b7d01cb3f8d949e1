#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cmath>
#include <cstdio>

#include "dao/sql/common/jet_sql_date.h"
#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/translate/jet_sql_translator_internal.h"
#include "tk/text/tk_utf.h"

namespace jet_sql_detail {

namespace {

// Two values joined as text: a Text while the longest result fits in 255 characters, else
// a Memo.
void set_joined_text_type(typed& t, const typed& a, const typed& b) {
    const std::int32_t bound_a = text_bound(a);
    const std::int32_t bound_b = text_bound(b);
    if (bound_a < 0 || bound_b < 0 || bound_a + bound_b > 255) {
        t.type = jet_sql_memo;
    } else {
        t.type = jet_sql_text;
        t.size = std::max(bound_a + bound_b, 1);
    }
}

}  // namespace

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

typed translator::arithmetic(jet_sql_op op, const typed& a, const typed& b, const jet_sql_expr& e) {
    (void)e;
    typed t;
    const jet_sql_type ta = effective(a);
    const jet_sql_type tb = effective(b);
    if (op == jet_sql_op::concat) {
        t.sql = u"jet_amp(" + text_sql(a) + u", " + text_sql(b) + u")";
        set_joined_text_type(t, a, b);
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
        set_joined_text_type(t, a, b);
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
    t.sql = u"(" + na + symbol + nb + u")";
    t.type = arithmetic_type(ta, tb);
    return t;
}

typed translator::logical(jet_sql_op op, const typed& a, const typed& b) {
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

}  // namespace jet_sql_detail
