#include "dao/sql/translate/jet_sql_translator.h"

#include <cmath>

#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/parse/jet_sql_parser.h"
#include "dao/sql/translate/jet_sql_translator_internal.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_trace_log.h"

namespace jet_sql_detail {

namespace {

jet_sql_type normalized(jet_sql_type type) {
    switch (type) {
        case jet_sql_boolean:
        case jet_sql_byte:
        case jet_sql_integer:
        case jet_sql_long:
        case jet_sql_currency:
        case jet_sql_single:
        case jet_sql_double:
        case jet_sql_date:
        case jet_sql_binary:
        case jet_sql_text:
        case jet_sql_long_binary:
        case jet_sql_memo:
        case jet_sql_guid:
        case jet_sql_big_int:
        case jet_sql_decimal:
            return type;
        default:
            return jet_sql_long_binary;  // kept as its bytes
    }
}

jet_sql_type result_type(const typed& t) {
    if (t.logical) {
        return jet_sql_boolean;
    }
    if (t.type == jet_sql_null_type) {
        return jet_sql_text;
    }
    if (t.type == jet_sql_text && (t.size <= 0 || t.size > 255)) {
        return jet_sql_memo;
    }
    return t.type;
}

std::int32_t dao_size(jet_sql_type type, const typed& t) {
    switch (type) {
        case jet_sql_boolean:
        case jet_sql_byte:
            return 1;
        case jet_sql_integer:
            return 2;
        case jet_sql_long:
        case jet_sql_single:
            return 4;
        case jet_sql_currency:
        case jet_sql_double:
        case jet_sql_date:
        case jet_sql_big_int:
            return 8;
        case jet_sql_guid:
        case jet_sql_decimal:
            return 16;
        case jet_sql_text:
            return t.type == jet_sql_null_type ? 255 : t.size;
        case jet_sql_binary:
            return t.size;
        default:
            return 0;
    }
}

// SQLite reads a sort or grouping key that is an integer constant as a column's number;
// Access sorts or groups by the constant.
text key_sql(const text& sql) {
    size_t i = 0;
    while (i < sql.size() && (sql[i] == u'(' || sql[i] == u'-' || sql[i] == u'+')) {
        ++i;
    }
    size_t digits = 0;
    while (i < sql.size() && sql[i] >= u'0' && sql[i] <= u'9') {
        ++i;
        ++digits;
    }
    while (i < sql.size() && sql[i] == u')') {
        ++i;
    }
    return (digits > 0 && i == sql.size()) ? u"(" + sql + u" * 1)" : sql;
}

// The copy's columns are read as they are; every other text output carries the Access
// collation so that DISTINCT, UNION and outer queries compare it as Access does.
text output_sql(const typed& t, jet_sql_type target, bool converted) {
    text value = converted ? translator::converted_sql(t, target) : translator::value_sql(t);
    if (jet_sql_is_text(target) && !(t.collated && value == t.sql)) {
        return u"(" + value + text(collate_suffix) + u")";
    }
    return value;
}

}  // namespace

void translator::refuse_parameters() const {
    // Access asks for a value of every declared parameter and of every name that is no
    // field; a copy has no one to ask.
    auto listed = [](const std::vector<text>& names) {
        std::string list;
        for (const auto& name : names) {
            list += list.empty() ? "" : ", ";
            list += tk_utf16_to_utf8(name);
        }
        return list;
    };
    std::vector<text> undeclared;
    for (const auto& name : unknown_names_) {
        bool declared = false;
        for (const auto& parameter : declared_parameters_) {
            declared =
                declared || same_name(parameter, name) || same_name(u"[" + parameter + u"]", name);
        }
        for (const auto& listed_name : undeclared) {
            declared = declared || same_name(listed_name, name);
        }
        if (!declared) {
            undeclared.push_back(name);
        }
    }
    const size_t expected = declared_parameters_.size() + undeclared.size();
    if (expected == 0) {
        return;
    }
    std::string message = "Too few parameters. Expected " + std::to_string(expected) + ".";
    if (!declared_parameters_.empty()) {
        message += " The query's parameters have no value: " + listed(declared_parameters_) + ".";
    }
    if (!undeclared.empty()) {
        message += " No field of the query's tables is named " + listed(undeclared) + ".";
    }
    throw jet_sql_error(jet_sql_error::too_few_parameters, message);
}

jet_sql_translation translator::run(const jet_sql_select& select) {
    declared_parameters_ = select.parameters;
    const query_result result = query(select, nullptr);
    refuse_parameters();
    jet_sql_translation translation;
    translation.sql = result.sql;
    for (const auto& out : result.outputs) {
        jet_sql_result_column column;
        column.name = out.name;
        column.type = result_type(out.value);
        column.size = dao_size(column.type, out.value);
        if (column.type == jet_sql_decimal) {
            column.precision = out.value.precision;
            column.scale = out.value.scale;
        }
        column.origin_table = out.value.origin_table;
        column.origin_column = out.value.origin_column;
        translation.columns.push_back(std::move(column));
    }
    for (const auto& [table, columns] : uses_) {
        translation.tables.push_back({table, std::vector<int>(columns.begin(), columns.end())});
    }
    return translation;
}

query_result translator::query(const jet_sql_select& select, scope* outer) {
    if (select.cores.size() == 1) {
        core_parts parts = core(select.cores[0], outer, &select.order_by);
        return {limited_sql(parts), std::move(parts.outputs)};
    }
    std::vector<core_parts> branches;
    for (const auto& c : select.cores) {
        branches.push_back(core(c, outer, nullptr));
    }
    const size_t width = branches[0].outputs.size();
    std::vector<jet_sql_type> targets(width, jet_sql_null_type);
    for (const auto& branch : branches) {
        if (branch.outputs.size() != width) {
            throw jet_sql_error(jet_sql_error::union_column_count,
                                "The number of columns in the two selected tables or queries of "
                                "a union query do not match.");
        }
        for (size_t i = 0; i < width; ++i) {
            const typed& value = branch.outputs[i].value;
            targets[i] = unify(targets[i], value.logical ? jet_sql_boolean : value.type);
        }
    }
    query_result result;
    result.outputs = branches[0].outputs;
    for (size_t i = 0; i < width; ++i) {
        typed& value = result.outputs[i].value;
        std::int32_t size = 0;
        bool unbounded = false;
        for (const auto& branch : branches) {
            const std::int32_t one =
                unify_size(branch.outputs[i].value, branch.outputs[i].value, targets[i]);
            unbounded = unbounded || one == 0;
            size = std::max(size, one);
        }
        const bool same_origin = value.type == targets[i];
        value.type = targets[i];
        value.logical = false;
        value.size = unbounded ? 0 : size;
        value.collated = jet_sql_is_text(targets[i]);
        if (!same_origin || branches.size() > 1) {
            value.origin_table.clear();
            value.origin_column.clear();
        }
    }
    for (size_t b = 0; b < branches.size(); ++b) {
        text branch = branches[b].has_top
                          ? u"SELECT * FROM (" + limited_sql(branches[b], &targets) + u")"
                          : core_sql(branches[b], &targets, false);
        if (b != 0) {
            result.sql += select.union_all[b - 1] ? u" UNION ALL " : u" UNION ";
        }
        result.sql += branch;
    }
    if (!select.order_by.empty()) {
        result.sql += u" ORDER BY ";
        for (size_t k = 0; k < select.order_by.size(); ++k) {
            const jet_sql_expr& e = *select.order_by[k].expr;
            size_t index = width;
            if (e.kind == jet_sql_expr_kind::integer_literal && e.integer >= 1 &&
                static_cast<size_t>(e.integer) <= width) {
                index = static_cast<size_t>(e.integer - 1);
            } else if (e.kind == jet_sql_expr_kind::column) {
                for (size_t i = 0; i < width && index == width; ++i) {
                    const output& out = branches[0].outputs[i];
                    if (same_name(out.name, e.name) ||
                        (out.plain_column && same_name(out.value.column_name, e.name))) {
                        index = i;
                    }
                }
            }
            if (index == width) {
                throw jet_sql_error(jet_sql_error::order_by_clause,
                                    "The ORDER BY expression (" + tk_utf16_to_utf8(source_text(e)) +
                                        ") includes fields that are not selected by the query. "
                                        "Only those fields requested in the first query can be "
                                        "included in an ORDER BY expression.");
            }
            result.sql +=
                (k == 0 ? u"" : u", ") + (u"c" + number(static_cast<std::int64_t>(index)));
            if (jet_sql_is_text(targets[index])) {
                result.sql += collate_suffix;
            }
            if (select.order_by[k].descending) {
                result.sql += u" DESC";
            }
        }
    }
    int expression_number = 0;
    name_outputs(result.outputs, expression_number);
    return result;
}

core_parts translator::core(const jet_sql_select_core& c, scope* outer,
                            const std::vector<jet_sql_order_item>* order_by) {
    scope s;
    s.outer = outer;
    core_parts parts;
    parts.distinct = c.quantifier == jet_sql_select_core::distinct;
    parts.has_top = c.has_top;
    parts.top_percent = c.top_percent;
    parts.top = c.top;

    s.clause = clause_t::from;
    for (size_t i = 0; i < c.from.size(); ++i) {
        parts.from_sql += (i == 0 ? u"" : u", ") + from_item(*c.from[i], s);
    }
    if (c.where) {
        s.clause = clause_t::where;
        parts.where_sql = condition_sql(expr(*c.where, s));
    }
    s.clause = clause_t::group_by;
    for (size_t i = 0; i < c.group_by.size(); ++i) {
        const typed g = expr(*c.group_by[i], s);
        s.group_sql.push_back(value_sql(g));
        parts.group_sql += (i == 0 ? u"" : u", ") + key_sql(sort_sql(g));
    }
    s.clause = clause_t::select;
    parts.outputs = select_items(c, s);
    s.outputs = &parts.outputs;  // the items' own vector is gone

    std::vector<typed> checked;
    if (c.having) {
        s.clause = clause_t::having;
        const typed having = expr(*c.having, s);
        parts.having_sql = condition_sql(having);
        checked.push_back(having);
    }
    if (order_by != nullptr && !order_by->empty()) {
        s.clause = clause_t::order_by;
        parts.keys = order_keys(*order_by, s, parts.outputs);
        for (const auto& key : parts.keys) {
            checked.push_back(key.value);
        }
    }
    check_grouping(parts, c, s, checked);
    const bool grouped = !c.group_by.empty() || s.has_aggregate;
    if (!grouped && !parts.having_sql.empty()) {
        // Without grouping, HAVING filters rows as WHERE does.
        parts.where_sql = parts.where_sql.empty()
                              ? parts.having_sql
                              : u"(" + parts.where_sql + u") AND (" + parts.having_sql + u")";
        parts.having_sql.clear();
    }
    if (parts.distinct) {
        for (size_t k = 0; k < parts.keys.size(); ++k) {
            const text key = value_sql(parts.keys[k].value);
            bool selected = false;
            for (const auto& out : parts.outputs) {
                selected = selected || value_sql(out.value) == key;
            }
            if (!selected) {
                const jet_sql_expr& e = *parts.keys[k].item;
                throw jet_sql_error(jet_sql_error::order_by_conflicts_with_distinct,
                                    "ORDER BY clause (" + tk_utf16_to_utf8(source_text(e)) +
                                        ") conflicts with DISTINCT.");
            }
        }
    }
    if (c.quantifier == jet_sql_select_core::distinct_row && !grouped) {
        const text grouping = distinct_row_grouping(parts, s);
        if (!grouping.empty()) {
            parts.group_sql = grouping;
        }
    }
    int expression_number = 0;
    name_outputs(parts.outputs, expression_number);
    return parts;
}

std::vector<output> translator::select_items(const jet_sql_select_core& c, scope& s) {
    std::vector<output> outputs;
    outputs.reserve(c.items.size());
    s.outputs = &outputs;
    for (const auto& item : c.items) {
        if (item.kind == jet_sql_select_item::all_columns) {
            bool any_range = false;
            for (size_t i = 0; i < s.ranges.size(); ++i) {
                const range& r = s.ranges[i];
                if (!item.qualifier.empty() && !same_name(r.name, item.qualifier)) {
                    continue;
                }
                any_range = true;
                for (const auto& col : r.columns) {
                    jet_sql_expr& e = star_columns_.emplace_back();
                    e.kind = jet_sql_expr_kind::column;
                    e.qualifier = r.name;
                    e.name = col.name;
                    e.begin = item.begin;
                    e.end = item.end;
                    output out;
                    out.value.sql = col.sql;
                    out.value.type = col.type;
                    out.value.size = col.size;
                    out.value.precision = col.precision;
                    out.value.scale = col.scale;
                    out.value.collated = col.collated;
                    out.value.plain = true;
                    out.value.origin_table = col.origin_table;
                    out.value.origin_column = col.origin_column;
                    out.value.column_name = col.name;
                    out.value.range_name = r.name;
                    out.value.node = &e;
                    if (i < 64) {
                        out.value.ranges = std::uint64_t{1} << i;
                    }
                    out.value.loose.push_back(&e);
                    if (col.table != nullptr) {
                        uses_[col.table].insert(col.table_column);
                    }
                    out.name = col.name;
                    out.named = true;
                    out.plain_column = true;
                    out.from_star = true;
                    out.qualifier = r.name;
                    outputs.push_back(std::move(out));
                }
            }
            if (!any_range) {
                if (item.qualifier.empty()) {
                    throw jet_sql_error(jet_sql_error::reserved_word,
                                        "The SELECT statement includes a reserved word or an "
                                        "argument name that is misspelled or missing, or the "
                                        "punctuation is incorrect.");
                }
                unknown_names_.push_back(item.qualifier + u".*");
            }
            continue;
        }
        output out;
        out.value = expr(*item.expr, s);
        if (item.has_alias) {
            out.name = item.alias;
            out.named = true;
        } else if (out.value.plain && item.expr->kind == jet_sql_expr_kind::column &&
                   !out.value.column_name.empty()) {
            out.name = out.value.column_name;
            out.named = true;
            out.plain_column = true;
            out.qualifier = out.value.range_name;
        }
        outputs.push_back(std::move(out));
    }
    return outputs;
}

void translator::name_outputs(std::vector<output>& outputs, int& expression_number) {
    for (auto& out : outputs) {
        if (!out.named) {
            out.name = u"Expr" + number(1000 + expression_number++);
            out.named = true;
        }
    }
    // Two columns of the same name are told apart by their tables: Orders.ID, Customers.ID.
    std::vector<bool> qualify(outputs.size(), false);
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = 0; j < outputs.size(); ++j) {
            if (i != j && same_name(outputs[i].name, outputs[j].name) && outputs[i].plain_column &&
                !outputs[i].qualifier.empty()) {
                qualify[i] = true;
            }
        }
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (qualify[i]) {
            outputs[i].name = outputs[i].qualifier + u"." + outputs[i].name;
        }
    }
}

std::vector<order_key> translator::order_keys(const std::vector<jet_sql_order_item>& items,
                                              scope& s, const std::vector<output>& outputs) {
    std::vector<order_key> keys;
    for (const auto& item : items) {
        order_key key;
        key.descending = item.descending;
        const jet_sql_expr& e = *item.expr;
        key.item = &e;
        if (e.kind == jet_sql_expr_kind::integer_literal && !e.parenthesized) {
            // A column's number; any other integer is a constant, which sorts nothing.
            if (e.integer < 1 || static_cast<size_t>(e.integer) > outputs.size()) {
                continue;
            }
            key.value = outputs[static_cast<size_t>(e.integer - 1)].value;
        } else {
            key.value = expr(e, s);
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

void translator::check_grouping(const core_parts& parts, const jet_sql_select_core& c, scope& s,
                                const std::vector<typed>& having_and_order) {
    if (c.group_by.empty() && !s.has_aggregate) {
        return;
    }
    auto refuse = [&](const typed& value) {
        if (value.loose.empty()) {
            return;
        }
        throw jet_sql_error(jet_sql_error::not_in_aggregate,
                            "You tried to execute a query that does not include the specified "
                            "expression '" +
                                tk_utf16_to_utf8(value.loose.front()->qualifier.empty()
                                                     ? value.loose.front()->name
                                                     : value.loose.front()->qualifier + u"." +
                                                           value.loose.front()->name) +
                                "' as part of an aggregate function.");
    };
    for (const auto& out : parts.outputs) {
        if (out.from_star && !c.group_by.empty()) {
            throw jet_sql_error(jet_sql_error::group_on_star,
                                "Cannot group on fields selected with '*'.");
        }
        refuse(out.value);
    }
    for (const auto& value : having_and_order) {
        refuse(value);
    }
}

text translator::distinct_row_grouping(const core_parts& parts, const scope& s) const {
    // DISTINCTROW leaves out rows that repeat the same records of the tables the output
    // comes from; it changes nothing when the output comes from every table.
    const size_t count = s.ranges.size();
    if (count <= 1 || count > 64) {
        return {};
    }
    std::uint64_t used = 0;
    for (const auto& out : parts.outputs) {
        used |= out.value.ranges;
    }
    const std::uint64_t all = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    if (used == 0 || used == all) {
        return {};
    }
    text grouping;
    for (size_t i = 0; i < count; ++i) {
        if ((used & (std::uint64_t{1} << i)) == 0) {
            continue;
        }
        if (s.ranges[i].table == nullptr) {
            return {};
        }
        grouping += (grouping.empty() ? u"" : u", ") + s.ranges[i].sql_alias + u".rowid";
    }
    return grouping;
}

text translator::from_item(const jet_sql_from_item& item, scope& s) {
    switch (item.kind) {
        case jet_sql_from_item::table: {
            text sql;
            add_table_range(item, s, sql);
            return sql;
        }
        case jet_sql_from_item::derived: {
            const query_result sub = query(*item.select, s.outer);
            add_query_range(sub, item.alias, s);
            return u"(" + sub.sql + u") AS " + s.ranges.back().sql_alias;
        }
        case jet_sql_from_item::join: {
            const text left = from_item(*item.left, s);
            text right = from_item(*item.right, s);
            if (item.right->kind == jet_sql_from_item::join) {
                right = u"(" + right + u")";
            }
            const clause_t saved = s.clause;
            s.clause = clause_t::from;
            const typed on = expr(*item.on, s);
            s.clause = saved;
            const text join = item.join_type == jet_sql_from_item::inner_join  ? u" JOIN "
                              : item.join_type == jet_sql_from_item::left_join ? u" LEFT JOIN "
                                                                               : u" RIGHT JOIN ";
            return left + join + right + u" ON " + condition_sql(on);
        }
    }
    return {};
}

void translator::add_query_range(const query_result& sub, const text& name, scope& s) {
    range r;
    r.name = name;
    r.sql_alias = new_alias();
    for (size_t i = 0; i < sub.outputs.size(); ++i) {
        const typed& value = sub.outputs[i].value;
        range_column column;
        column.name = sub.outputs[i].name;
        column.type = result_type(value);
        column.size = column.type == jet_sql_text ? value.size : 0;
        column.precision = value.precision;
        column.scale = value.scale;
        column.sql = r.sql_alias + u".c" + number(static_cast<std::int64_t>(i));
        column.collated = jet_sql_is_text(column.type);
        column.origin_table = value.origin_table;
        column.origin_column = value.origin_column;
        r.columns.push_back(std::move(column));
    }
    s.ranges.push_back(std::move(r));
}

void translator::add_saved_query_range(const jet_sql_from_item& item, const text& saved_sql,
                                       scope& s, text& sql) {
    for (const auto& open : expanding_) {
        if (same_name(open, item.name)) {
            throw jet_sql_error(
                jet_sql_error::circular_reference,
                "Circular reference caused by '" + tk_utf16_to_utf8(item.name) + "'.");
        }
    }
    // Each saved query read costs a level of nesting, which keeps a long chain of them
    // inside the stack as deep expressions are.
    constexpr size_t max_saved_depth = 50;
    if (expanding_.size() >= max_saved_depth) {
        throw jet_sql_error(jet_sql_error::too_complex, "Query is too complex.");
    }
    TK_WTRACE(2, u"Reading saved query '%s': %s", item.name.c_str(), saved_sql.c_str());
    const text& kept = saved_texts_.emplace_back(saved_sql);
    saved_trees_.push_back(jet_sql_parse(kept));
    const jet_sql_select& saved = *saved_trees_.back();
    declared_parameters_.insert(declared_parameters_.end(), saved.parameters.begin(),
                                saved.parameters.end());
    const std::u16string_view outer_source = source_;
    source_ = kept;
    expanding_.push_back(item.name);
    query_result sub;
    try {
        sub = query(saved, nullptr);
    } catch (...) {
        expanding_.pop_back();
        source_ = outer_source;
        throw;
    }
    expanding_.pop_back();
    source_ = outer_source;
    add_query_range(sub, item.alias.empty() ? item.name : item.alias, s);
    sql = u"(" + sub.sql + u") AS " + s.ranges.back().sql_alias;
}

void translator::add_table_range(const jet_sql_from_item& item, scope& s, text& sql) {
    const jet_sql_table_info* info = catalog_.find_table(item.name);
    if (info == nullptr) {
        if (const auto saved = catalog_.find_saved_query(item.name)) {
            add_saved_query_range(item, *saved, s, sql);
            return;
        }
        throw jet_sql_error(jet_sql_error::table_not_found,
                            "The database engine cannot find the input table or query '" +
                                tk_utf16_to_utf8(item.name) +
                                "'. Make sure it exists and that its name is spelled correctly.");
    }
    uses_[info];
    range r;
    r.name = item.alias.empty() ? info->name : item.alias;
    r.sql_alias = new_alias();
    r.table = info;
    for (size_t i = 0; i < info->columns.size(); ++i) {
        const jet_sql_source_column& source = info->columns[i];
        range_column column;
        column.name = source.name;
        column.type = normalized(source.type);
        column.size = source.size;
        column.precision = source.precision;
        column.scale = source.scale;
        column.sql = r.sql_alias + u"." + jet_sql_copy_column(static_cast<int>(i));
        column.collated = jet_sql_is_text(column.type);
        column.origin_table = info->name;
        column.origin_column = source.name;
        column.table = info;
        column.table_column = static_cast<int>(i);
        r.columns.push_back(std::move(column));
    }
    sql = catalog_.copy_name(*info) + u" AS " + r.sql_alias;
    s.ranges.push_back(std::move(r));
}

text translator::core_sql(const core_parts& parts, const std::vector<jet_sql_type>* targets,
                          bool with_keys) {
    text sql = parts.distinct ? u"SELECT DISTINCT " : u"SELECT ";
    for (size_t i = 0; i < parts.outputs.size(); ++i) {
        const typed& value = parts.outputs[i].value;
        const jet_sql_type target = targets != nullptr ? (*targets)[i] : result_type(value);
        sql += (i == 0 ? u"" : u", ") + output_sql(value, target, targets != nullptr) + u" AS c" +
               number(static_cast<std::int64_t>(i));
    }
    if (with_keys) {
        for (size_t k = 0; k < parts.keys.size(); ++k) {
            sql += u", " + sort_sql(parts.keys[k].value) + u" AS o" +
                   number(static_cast<std::int64_t>(k));
        }
    }
    if (!parts.from_sql.empty()) {
        sql += u" FROM " + parts.from_sql;
    }
    if (!parts.where_sql.empty()) {
        sql += u" WHERE " + parts.where_sql;
    }
    if (!parts.group_sql.empty()) {
        sql += u" GROUP BY " + parts.group_sql;
    }
    if (!parts.having_sql.empty()) {
        sql += u" HAVING " + parts.having_sql;
    }
    return sql;
}

text translator::limited_sql(const core_parts& parts, const std::vector<jet_sql_type>* targets) {
    if (!parts.has_top) {
        text sql = core_sql(parts, targets, false);
        for (size_t k = 0; k < parts.keys.size(); ++k) {
            sql += (k == 0 ? u" ORDER BY " : u", ") + key_sql(sort_sql(parts.keys[k].value)) +
                   (parts.keys[k].descending ? u" DESC" : u"");
        }
        return sql;
    }
    const text percent = real_literal(parts.top);
    text columns;
    for (size_t i = 0; i < parts.outputs.size(); ++i) {
        columns += (i == 0 ? u"c" : u", c") + number(static_cast<std::int64_t>(i));
    }
    if (parts.keys.empty()) {
        if (!parts.top_percent) {
            return core_sql(parts, targets, false) + u" LIMIT " +
                   number(static_cast<std::int64_t>(parts.top));
        }
        return u"SELECT " + columns +
               u" FROM (SELECT *, row_number() OVER () AS jet_row, count(*) OVER () AS jet_rows "
               u"FROM (" +
               core_sql(parts, targets, false) + u")) WHERE jet_row <= jet_top_count(jet_rows, " +
               percent + u")";
    }
    // Access's TOP keeps the rows that tie with the last one it takes.
    text order;
    for (size_t k = 0; k < parts.keys.size(); ++k) {
        order += (k == 0 ? u"o" : u", o") + number(static_cast<std::int64_t>(k));
        if (jet_sql_is_text(parts.keys[k].value.type)) {
            order += collate_suffix;
        }
        if (parts.keys[k].descending) {
            order += u" DESC";
        }
    }
    const text ranked = u"SELECT *, rank() OVER (ORDER BY " + order + u") AS jet_rank" +
                        (parts.top_percent ? u", count(*) OVER () AS jet_rows" : u"") + u" FROM (" +
                        core_sql(parts, targets, true) + u")";
    const text limit = parts.top_percent ? u"jet_top_count(jet_rows, " + percent + u")"
                                         : number(static_cast<std::int64_t>(parts.top));
    return u"SELECT " + columns + u" FROM (" + ranked + u") WHERE jet_rank <= " + limit +
           u" ORDER BY " + order;
}

}  // namespace jet_sql_detail

std::u16string jet_sql_copy_column(int index) {
    return u"k" + jet_sql_detail::translator::number(index);
}

jet_sql_translation jet_sql_translate(std::u16string_view jet_sql, jet_sql_catalog& catalog) {
    TK_WTRACE(1, u"jet_sql_translate(%s)", std::u16string(jet_sql).c_str());
    const auto select = jet_sql_parse(jet_sql);
    jet_sql_detail::translator translator(jet_sql, catalog);
    jet_sql_translation translation = translator.run(*select);
    TK_WTRACE(1, u"Translated into: %s", translation.sql.c_str());
    return translation;
}
