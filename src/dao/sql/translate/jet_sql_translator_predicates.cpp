#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cmath>
#include <cstdio>

#include "dao/sql/common/jet_sql_date.h"
#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/translate/jet_sql_translator_internal.h"
#include "tk/text/tk_utf.h"

namespace jet_sql_detail {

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
