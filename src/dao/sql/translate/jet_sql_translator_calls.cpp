#include <array>

#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/translate/jet_sql_translator_internal.h"
#include "tk/text/tk_utf.h"

namespace jet_sql_detail {

namespace {

// How a function's result type follows from its arguments.
enum class result_rule : unsigned char { fixed, text_of_first, logical };

// Arguments: t text, n number, d date, r the value as it is, v the value and its type.
struct function_spec {
    std::string_view name;    // upper case, without a trailing $
    std::string_view sqlite;  // the registered function
    std::string_view args;
    int min_args;
    jet_sql_type result;
    result_rule rule;
    std::int32_t size;  // text results
};

constexpr jet_sql_type T = jet_sql_text;
constexpr auto fixed = result_rule::fixed;
constexpr auto first = result_rule::text_of_first;

constexpr std::array<function_spec, 60> functions = {{
    {"LEN", "jet_len", "t", 1, jet_sql_long, fixed, 0},
    {"LEFT", "jet_left", "tn", 2, T, first, 0},
    {"RIGHT", "jet_right", "tn", 2, T, first, 0},
    {"MID", "jet_mid", "tnn", 2, T, first, 0},
    {"UCASE", "jet_ucase", "t", 1, T, first, 0},
    {"LCASE", "jet_lcase", "t", 1, T, first, 0},
    {"TRIM", "jet_trim", "t", 1, T, first, 0},
    {"LTRIM", "jet_ltrim", "t", 1, T, first, 0},
    {"RTRIM", "jet_rtrim", "t", 1, T, first, 0},
    {"STRREVERSE", "jet_strreverse", "t", 1, T, first, 0},
    {"SPACE", "jet_space", "n", 1, jet_sql_memo, fixed, 0},
    {"STRING", "jet_string", "nr", 2, jet_sql_memo, fixed, 0},
    {"REPLACE", "jet_replace", "tttnnn", 3, jet_sql_memo, fixed, 0},
    {"STRCOMP", "jet_strcomp", "ttn", 2, jet_sql_integer, fixed, 0},
    {"ASC", "jet_asc", "t", 1, jet_sql_long, fixed, 0},
    {"ASCW", "jet_asc", "t", 1, jet_sql_long, fixed, 0},
    {"CHR", "jet_chr", "n", 1, T, fixed, 1},
    {"CHRW", "jet_chr", "n", 1, T, fixed, 1},
    {"VAL", "jet_val", "t", 1, jet_sql_double, fixed, 0},
    {"STR", "jet_str", "n", 1, T, fixed, number_text_size},
    {"HEX", "jet_hex", "n", 1, T, fixed, 16},
    {"OCT", "jet_oct", "n", 1, T, fixed, 22},
    {"YEAR", "jet_year", "d", 1, jet_sql_integer, fixed, 0},
    {"MONTH", "jet_month", "d", 1, jet_sql_integer, fixed, 0},
    {"DAY", "jet_day", "d", 1, jet_sql_integer, fixed, 0},
    {"HOUR", "jet_hour", "d", 1, jet_sql_integer, fixed, 0},
    {"MINUTE", "jet_minute", "d", 1, jet_sql_integer, fixed, 0},
    {"SECOND", "jet_second", "d", 1, jet_sql_integer, fixed, 0},
    {"WEEKDAY", "jet_weekday", "dn", 1, jet_sql_integer, fixed, 0},
    {"DATEPART", "jet_datepart", "tdnn", 2, jet_sql_integer, fixed, 0},
    {"DATEADD", "jet_dateadd", "tnd", 3, jet_sql_date, fixed, 0},
    {"DATEDIFF", "jet_datediff", "tddnn", 3, jet_sql_long, fixed, 0},
    {"DATESERIAL", "jet_dateserial", "nnn", 3, jet_sql_date, fixed, 0},
    {"TIMESERIAL", "jet_timeserial", "nnn", 3, jet_sql_date, fixed, 0},
    {"DATEVALUE", "jet_datevalue", "d", 1, jet_sql_date, fixed, 0},
    {"TIMEVALUE", "jet_timevalue", "d", 1, jet_sql_date, fixed, 0},
    {"MONTHNAME", "jet_monthname", "nn", 1, T, fixed, 9},
    {"WEEKDAYNAME", "jet_weekdayname", "nnn", 1, T, fixed, 9},
    {"CLNG", "jet_clng", "n", 1, jet_sql_long, fixed, 0},
    {"CINT", "jet_cint", "n", 1, jet_sql_integer, fixed, 0},
    {"CBYTE", "jet_cbyte", "n", 1, jet_sql_byte, fixed, 0},
    {"CSNG", "jet_csng", "n", 1, jet_sql_single, fixed, 0},
    {"CDBL", "jet_cdbl", "n", 1, jet_sql_double, fixed, 0},
    {"CDATE", "jet_cdate", "d", 1, jet_sql_date, fixed, 0},
    {"CVDATE", "jet_cdate", "d", 1, jet_sql_date, fixed, 0},
    {"CBOOL", "jet_cbool", "r", 1, jet_sql_boolean, fixed, 0},
    {"SGN", "jet_sgn", "n", 1, jet_sql_integer, fixed, 0},
    {"SQR", "jet_sqr", "n", 1, jet_sql_double, fixed, 0},
    {"EXP", "jet_exp", "n", 1, jet_sql_double, fixed, 0},
    {"LOG", "jet_log", "n", 1, jet_sql_double, fixed, 0},
    {"SIN", "jet_sin", "n", 1, jet_sql_double, fixed, 0},
    {"COS", "jet_cos", "n", 1, jet_sql_double, fixed, 0},
    {"TAN", "jet_tan", "n", 1, jet_sql_double, fixed, 0},
    {"ATN", "jet_atn", "n", 1, jet_sql_double, fixed, 0},
    {"ISNUMERIC", "jet_isnumeric", "r", 1, jet_sql_boolean, result_rule::logical, 0},
    {"ISDATE", "jet_isdate", "r", 1, jet_sql_boolean, result_rule::logical, 0},
    {"NOW", "jet_now", "", 0, jet_sql_date, fixed, 0},
    {"DATE", "jet_date", "", 0, jet_sql_date, fixed, 0},
    {"TIME", "jet_time", "", 0, jet_sql_date, fixed, 0},
    {"TIMER", "jet_timer", "", 0, jet_sql_single, fixed, 0},
}};

constexpr std::string_view aggregates[] = {"COUNT", "SUM",   "AVG",    "MIN", "MAX", "FIRST",
                                           "LAST",  "STDEV", "STDEVP", "VAR", "VARP"};

std::u16string_view base_name(std::u16string_view name) {
    if (!name.empty() && name.back() == u'$') {
        name.remove_suffix(1);
    }
    return name;
}

const function_spec* find_function(std::u16string_view name) {
    for (const auto& entry : functions) {
        if (same_ascii(name, entry.name)) {
            return &entry;
        }
    }
    return nullptr;
}

text value_type_code(const typed& t) {
    return translator::number(static_cast<int>(t.logical ? jet_sql_boolean : t.type));
}

}  // namespace

typed translator::zero_argument_function(const jet_sql_expr& e, std::u16string_view name,
                                         bool& found) {
    found = false;
    const function_spec* entry = find_function(base_name(name));
    typed t;
    if (entry == nullptr || entry->min_args != 0) {
        return t;
    }
    found = true;
    t.sql = ascii(entry->sqlite) + u"()";
    t.type = entry->result;
    t.node = &e;
    return t;
}

void translator::choice_result(const std::vector<typed>& args, size_t first, size_t step,
                               typed& result) {
    jet_sql_type type = jet_sql_null_type;
    for (size_t i = first; i < args.size(); i += step) {
        type = unify(type, args[i].logical ? jet_sql_boolean : args[i].type);
    }
    std::int32_t size = 0;
    bool unbounded = false;
    for (size_t i = first; i < args.size(); i += step) {
        const std::int32_t one = unify_size(args[i], args[i], type);
        unbounded = unbounded || one == 0;
        size = std::max(size, one);
    }
    result.type = type;
    result.size = unbounded ? 0 : size;
}

typed translator::call(const jet_sql_expr& e, scope& s) {
    const std::u16string_view name = base_name(e.name);
    for (const auto aggregate_name : aggregates) {
        if (same_ascii(name, aggregate_name)) {
            return aggregate(e, name, s);
        }
    }
    auto wrong_count = [&]() {
        throw jet_sql_error::in_expression(jet_sql_error::missing_operator,
                                           "Wrong number of arguments used with function",
                                           source_text(e));
    };
    for (const auto& arg : e.args) {
        if (arg->kind == jet_sql_expr_kind::star) {
            throw jet_sql_error::in_expression(jet_sql_error::missing_operator,
                                               "Syntax error (missing operator)", source_text(e));
        }
    }
    std::vector<typed> args;
    args.reserve(e.args.size());
    for (const auto& arg : e.args) {
        args.push_back(expr(*arg, s));
    }
    typed t;
    for (const auto& arg : args) {
        absorb(t, arg);
    }
    const size_t count = args.size();

    if (same_ascii(name, "IIF")) {
        if (count != 3) {
            wrong_count();
        }
        const jet_sql_type type = unify(args[1].logical ? jet_sql_boolean : args[1].type,
                                        args[2].logical ? jet_sql_boolean : args[2].type);
        t.sql = u"(CASE WHEN " + condition_sql(args[0]) + u" THEN " + converted_sql(args[1], type) +
                u" ELSE " + converted_sql(args[2], type) + u" END)";
        t.type = type;
        t.size = unify_size(args[1], args[2], type);
        return t;
    }
    if (same_ascii(name, "NZ")) {
        if (count < 1 || count > 2) {
            wrong_count();
        }
        typed otherwise;
        if (count == 2) {
            otherwise = args[1];
        } else {
            // Without a second argument Nz gives a zero-length string in a query.
            otherwise.sql = u"''";
            otherwise.type = jet_sql_text;
            otherwise.size = 1;
        }
        const jet_sql_type type = unify(args[0].logical ? jet_sql_boolean : args[0].type,
                                        otherwise.logical ? jet_sql_boolean : otherwise.type);
        t.sql = u"coalesce(" + converted_sql(args[0], type) + u", " +
                converted_sql(otherwise, type) + u")";
        t.type = type;
        t.size = unify_size(args[0], otherwise, type);
        return t;
    }
    if (same_ascii(name, "SWITCH")) {
        if (count < 2 || count % 2 != 0) {
            wrong_count();
        }
        choice_result(args, 1, 2, t);
        t.sql = u"(CASE";
        for (size_t i = 0; i < count; i += 2) {
            t.sql +=
                u" WHEN " + condition_sql(args[i]) + u" THEN " + converted_sql(args[i + 1], t.type);
        }
        t.sql += u" END)";
        return t;
    }
    if (same_ascii(name, "CHOOSE")) {
        if (count < 2) {
            wrong_count();
        }
        choice_result(args, 1, 1, t);
        t.sql = u"(CASE CAST(" + number_sql(args[0]) + u" AS INTEGER)";
        for (size_t i = 1; i < count; ++i) {
            t.sql += u" WHEN " + number(static_cast<std::int64_t>(i)) + u" THEN " +
                     converted_sql(args[i], t.type);
        }
        t.sql += u" END)";
        return t;
    }
    if (same_ascii(name, "ISNULL")) {
        if (count != 1) {
            wrong_count();
        }
        t.sql = u"(" + value_sql(args[0]) + u" IS NULL)";
        t.type = jet_sql_boolean;
        t.logical = true;
        return t;
    }
    if (same_ascii(name, "INSTR")) {
        if (count < 2 || count > 4) {
            wrong_count();
        }
        // InStr([start,] text, search [, compare]); a query compares as text by default.
        if (count == 2) {
            t.sql = u"jet_instr(1, " + text_sql(args[0]) + u", " + text_sql(args[1]) + u", 1)";
        } else {
            t.sql = u"jet_instr(" + number_sql(args[0]) + u", " + text_sql(args[1]) + u", " +
                    text_sql(args[2]) + u", " + (count == 4 ? number_sql(args[3]) : u"1") + u")";
        }
        t.type = jet_sql_long;
        return t;
    }
    if (same_ascii(name, "FORMAT")) {
        if (count < 1 || count > 4) {
            wrong_count();
        }
        t.sql = u"jet_format(" + value_sql(args[0]) + u", " + value_type_code(args[0]) + u", " +
                (count > 1 ? text_sql(args[1]) : u"NULL") + u", " +
                (count > 2 ? number_sql(args[2]) : u"1") + u", " +
                (count > 3 ? number_sql(args[3]) : u"1") + u")";
        t.type = jet_sql_text;
        if (count == 1) {
            t.size = jet_sql_is_text(args[0].type) ? args[0].size : number_text_size;
            t.type = args[0].type == jet_sql_memo ? jet_sql_memo : jet_sql_text;
        } else if (args[1].plain && args[1].node != nullptr &&
                   args[1].node->kind == jet_sql_expr_kind::text_literal) {
            // Every format character gives at most a month's or a weekday's name.
            const size_t bound = args[1].node->text.size() * 9 + number_text_size;
            const std::int32_t value_bound = jet_sql_is_text(args[0].type) ? args[0].size : 0;
            if (bound <= 255 && args[0].type != jet_sql_memo &&
                (!jet_sql_is_text(args[0].type) ||
                 (value_bound > 0 && value_bound + bound <= 255))) {
                t.size = static_cast<std::int32_t>(bound) + value_bound;
            } else {
                t.type = jet_sql_memo;
            }
        } else {
            t.type = jet_sql_memo;
        }
        return t;
    }
    if (same_ascii(name, "CSTR")) {
        if (count != 1) {
            wrong_count();
        }
        t.sql = u"jet_cstr_strict(" + value_sql(args[0]) + u", " + value_type_code(args[0]) + u")";
        t.type = args[0].type == jet_sql_memo ? jet_sql_memo : jet_sql_text;
        t.size = jet_sql_is_text(args[0].type) ? args[0].size : number_text_size;
        return t;
    }
    if (same_ascii(name, "CVAR")) {
        if (count != 1) {
            wrong_count();
        }
        t = args[0];
        t.plain = false;
        t.origin_table.clear();
        t.origin_column.clear();
        return t;
    }
    if (same_ascii(name, "CCUR")) {
        if (count != 1) {
            wrong_count();
        }
        // A text goes as written, so that its digits round as decimals do.
        t.sql = u"jet_ccur(" + (jet_sql_is_text(args[0].type) ? args[0].sql : number_sql(args[0])) +
                u")";
        t.type = jet_sql_currency;
        return t;
    }
    if (same_ascii(name, "ABS") || same_ascii(name, "INT") || same_ascii(name, "FIX") ||
        same_ascii(name, "ROUND")) {
        const bool round = same_ascii(name, "ROUND");
        if (count < 1 || count > (round ? 2 : 1)) {
            wrong_count();
        }
        const typed& x = args[0];
        const jet_sql_type type = x.logical ? jet_sql_boolean : x.type;
        const text digits = count == 2 ? number_sql(args[1]) : u"0";
        auto apply = [&](const text& operand) -> text {
            if (same_ascii(name, "ABS")) {
                return u"abs(" + operand + u")";
            }
            if (round) {
                return u"jet_round(" + operand + u", " + digits + u")";
            }
            return (same_ascii(name, "INT") ? u"jet_int(" : u"jet_fix(") + operand + u")";
        };
        if (type == jet_sql_null_type) {
            t.sql = u"NULL";
        } else if (type == jet_sql_currency) {
            t.sql =
                same_ascii(name, "ABS") ? apply(x.sql) : u"jet_ccur(" + apply(number_sql(x)) + u")";
            t.type = jet_sql_currency;
        } else if (jet_sql_is_integral(type)) {
            t.sql = apply(value_sql(x));
            t.type = type == jet_sql_boolean ? jet_sql_integer : type;
        } else if (type == jet_sql_single || type == jet_sql_double || type == jet_sql_date) {
            t.sql = apply(value_sql(x));
            t.type = type;
        } else {
            t.sql = apply(number_sql(x));
            t.type = jet_sql_double;
        }
        return t;
    }

    const function_spec* entry = find_function(name);
    if (entry == nullptr) {
        throw jet_sql_error(jet_sql_error::undefined_function,
                            "Undefined function '" + tk_utf16_to_utf8(e.name) + "' in expression.");
    }
    if (count < static_cast<size_t>(entry->min_args) || count > entry->args.size()) {
        wrong_count();
    }
    t.sql = ascii(entry->sqlite) + u"(";
    for (size_t i = 0; i < count; ++i) {
        if (i != 0) {
            t.sql += u", ";
        }
        switch (entry->args[i]) {
            case 't':
                t.sql += text_sql(args[i]);
                break;
            case 'n':
                t.sql += number_sql(args[i]);
                break;
            case 'd':
                t.sql += date_sql(args[i]);
                break;
            case 'v':
                t.sql += value_sql(args[i]) + u", " + value_type_code(args[i]);
                break;
            default:
                t.sql += value_sql(args[i]);
                break;
        }
    }
    t.sql += u")";
    t.type = entry->result;
    t.size = entry->size;
    if (entry->rule == result_rule::text_of_first) {
        const typed& source = args[0];
        if (source.type == jet_sql_memo || (jet_sql_is_text(source.type) && source.size <= 0)) {
            t.type = jet_sql_memo;
            t.size = 0;
        } else {
            t.type = jet_sql_text;
            t.size = jet_sql_is_text(source.type) ? source.size : number_text_size;
        }
    } else if (entry->rule == result_rule::logical) {
        t.logical = true;
    }
    return t;
}

typed translator::aggregate(const jet_sql_expr& e, std::u16string_view name, scope& s) {
    if (s.aggregate_depth > 0) {
        throw jet_sql_error(jet_sql_error::aggregate_in_expression,
                            "Cannot have aggregate function in expression (" +
                                tk_utf16_to_utf8(source_text(e)) + ").");
    }
    if (s.clause == clause_t::where || s.clause == clause_t::from ||
        s.clause == clause_t::group_by) {
        const char* where = s.clause == clause_t::where  ? "WHERE clause"
                            : s.clause == clause_t::from ? "JOIN operation"
                                                         : "GROUP BY clause";
        throw jet_sql_error(jet_sql_error::aggregate_in_where,
                            std::string("Cannot have aggregate function in ") + where + " (" +
                                tk_utf16_to_utf8(source_text(e)) + ").");
    }
    if (e.args.size() != 1) {
        throw jet_sql_error::in_expression(jet_sql_error::missing_operator,
                                           "Wrong number of arguments used with function",
                                           source_text(e));
    }
    s.has_aggregate = true;
    typed t;
    t.aggregate = true;
    t.node = &e;
    if (e.args[0]->kind == jet_sql_expr_kind::star) {
        if (!same_ascii(name, "COUNT")) {
            throw jet_sql_error::in_expression(jet_sql_error::missing_operator,
                                               "Syntax error (missing operator)", source_text(e));
        }
        t.sql = u"count(*)";
        t.type = jet_sql_long;
        return t;
    }
    ++s.aggregate_depth;
    typed x;
    try {
        x = expr(*e.args[0], s);
    } catch (...) {
        --s.aggregate_depth;
        throw;
    }
    --s.aggregate_depth;
    const jet_sql_type type = x.logical ? jet_sql_boolean : x.type;
    if (same_ascii(name, "COUNT")) {
        t.sql = u"count(" + value_sql(x) + u")";
        t.type = jet_sql_long;
    } else if (same_ascii(name, "SUM")) {
        if (type == jet_sql_currency) {
            t.sql = u"sum(" + x.sql + u")";
            t.type = jet_sql_currency;
        } else {
            t.sql = u"sum(CAST(" + number_sql(x) + u" AS REAL))";
            t.type = jet_sql_double;
        }
    } else if (same_ascii(name, "AVG")) {
        if (type == jet_sql_currency) {
            t.sql = u"jet_cur_round(avg(" + x.sql + u"))";
            t.type = jet_sql_currency;
        } else {
            t.sql = u"avg(" + number_sql(x) + u")";
            t.type = type == jet_sql_date ? jet_sql_date : jet_sql_double;
        }
    } else if (same_ascii(name, "MIN") || same_ascii(name, "MAX")) {
        const text function = same_ascii(name, "MIN") ? u"min(" : u"max(";
        if (type == jet_sql_decimal) {
            t.sql = function + number_sql(x) + u")";
            t.type = jet_sql_double;
        } else {
            t.sql = function + sort_sql(x) + u")";
            t.type = type;
            t.size = x.size;
            t.precision = x.precision;
            t.scale = x.scale;
        }
    } else if (same_ascii(name, "FIRST") || same_ascii(name, "LAST")) {
        t.sql = (same_ascii(name, "FIRST") ? u"jet_first(" : u"jet_last(") + value_sql(x) + u")";
        t.type = type;
        t.size = x.size;
        t.precision = x.precision;
        t.scale = x.scale;
    } else {
        text function = u"jet_";
        for (char16_t c : name) {
            function += static_cast<char16_t>((c >= u'A' && c <= u'Z') ? c + 32 : c);
        }
        t.sql = function + u"(" + number_sql(x) + u")";
        t.type = jet_sql_double;
    }
    return t;
}

}  // namespace jet_sql_detail
