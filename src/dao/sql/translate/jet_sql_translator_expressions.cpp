#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cmath>
#include <cstdio>

#include "dao/sql/common/jet_sql_date.h"
#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/translate/jet_sql_translator_internal.h"
#include "tk/text/tk_utf.h"

namespace jet_sql_detail {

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

}  // namespace jet_sql_detail
