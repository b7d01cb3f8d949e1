#include "dao/jet/query/jet_query_text.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

using text = std::u16string;

// The FLAG row's bits.
constexpr std::int16_t select_star = 0x01;
constexpr std::int16_t distinct = 0x02;
constexpr std::int16_t owner_access = 0x04;
constexpr std::int16_t distinct_row = 0x08;
constexpr std::int16_t top = 0x10;
constexpr std::int16_t percent = 0x20;
// In a UNION query's FLAG row: the rows of the parts are made distinct.
constexpr std::int16_t union_distinct = 0x02;

constexpr std::u16string_view union_part_1 = u"X7YZ_____1";
constexpr std::u16string_view union_part_2 = u"X7YZ_____2";

constexpr std::string_view reserved_words[] = {
    "ALL",  "AND",    "AS",    "ASC",   "BETWEEN", "BY",      "DESC",  "DISTINCT",   "DISTINCTROW",
    "EQV",  "EXISTS", "FALSE", "FROM",  "GROUP",   "HAVING",  "IMP",   "IN",         "INNER",
    "INTO", "IS",     "JOIN",  "LEFT",  "LIKE",    "MOD",     "NO",    "NOT",        "NULL",
    "OFF",  "ON",     "OR",    "ORDER", "OUTER",   "PERCENT", "PIVOT", "RIGHT",      "SELECT",
    "TOP",  "TRUE",   "UNION", "WHERE", "WITH",    "XOR",     "YES",   "PARAMETERS",
};

bool is_reserved(std::u16string_view name) {
    for (const auto word : reserved_words) {
        if (word.size() != name.size()) {
            continue;
        }
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) {
            char16_t c = name[i];
            if (c >= u'a' && c <= u'z') {
                c = static_cast<char16_t>(c - 32);
            }
            same = c == static_cast<char16_t>(word[i]);
        }
        if (same) {
            return true;
        }
    }
    return false;
}

bool is_plain_name(std::u16string_view name) {
    if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) {
        return false;
    }
    for (const char16_t c : name) {
        const bool word = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                          (c >= u'0' && c <= u'9') || c == u'_';
        if (!word) {
            return false;
        }
    }
    return !is_reserved(name);
}

// A name as a query's text writes it: bracketed unless it is a plain word.
text name_sql(std::u16string_view name) {
    if (name.size() >= 2 && name.front() == u'[' && name.back() == u']') {
        return text(name);
    }
    if (is_plain_name(name)) {
        return text(name);
    }
    text out = u"[";
    for (const char16_t c : name) {
        out += c;
        if (c == u']') {
            out += u']';
        }
    }
    return out + u"]";
}

// Line breaks and tabs become single blanks, outside string literals, bracketed names and
// dates, so that the text fits on one line of a profile and reads the same.
text one_line(std::u16string_view sql) {
    text out;
    out.reserve(sql.size());
    char16_t closing = 0;
    bool blank = false;
    for (const char16_t c : sql) {
        if (closing == 0 && (c == u'\r' || c == u'\n' || c == u'\t')) {
            blank = true;
            continue;
        }
        if (blank) {
            if (!out.empty() && out.back() != u' ') {
                out += u' ';
            }
            blank = false;
        }
        if (closing != 0) {
            if (c == closing) {
                closing = 0;
            }
        } else if (c == u'\'' || c == u'"' || c == u'#') {
            closing = c;
        } else if (c == u'[') {
            closing = u']';
        }
        out += c;
    }
    while (!out.empty() && out.back() == u' ') {
        out.pop_back();
    }
    size_t start = 0;
    while (start < out.size() && out[start] == u' ') {
        ++start;
    }
    return out.substr(start);
}

std::vector<const jet_query_row*> rows_of(const std::vector<jet_query_row>& rows,
                                          std::uint8_t attribute) {
    std::vector<const jet_query_row*> found;
    for (const auto& row : rows) {
        if (row.attribute == attribute) {
            found.push_back(&row);
        }
    }
    return found;
}

const jet_query_row* row_of(const std::vector<jet_query_row>& rows, std::uint8_t attribute) {
    for (const auto& row : rows) {
        if (row.attribute == attribute) {
            return &row;
        }
    }
    return nullptr;
}

std::int16_t flags_of(const std::vector<jet_query_row>& rows) {
    const jet_query_row* row = row_of(rows, jet_query_attribute::flags);
    return row != nullptr ? row->flag : 0;
}

bool same_name(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// A table of FROM, or tables joined: Access keeps one row per table and one per join
// condition, and the joins are rebuilt by taking in, join row after join row, the two
// sides that hold the tables it names.
struct from_source {
    text table_sql;                      // a table: as FROM writes it
    std::vector<text> names;             // the names that qualify its tables' columns
    std::int16_t join_kind = 0;          // a join: 1 INNER, 2 LEFT, 3 RIGHT
    std::vector<text> conditions;        // a join: its ON conditions, joined with AND
    std::unique_ptr<from_source> left;   // a join
    std::unique_ptr<from_source> right;  // a join

    bool holds(std::u16string_view name) const {
        return std::any_of(names.begin(), names.end(),
                           [&](const text& held) { return same_name(held, name); });
    }

    text sql(bool outermost) const {
        if (!left) {
            return table_sql;
        }
        const char16_t* kind = join_kind == 2   ? u" LEFT JOIN "
                               : join_kind == 3 ? u" RIGHT JOIN "
                                                : u" INNER JOIN ";
        text on;
        if (conditions.size() == 1) {
            on = conditions[0];
        } else {
            for (const auto& condition : conditions) {
                on += (on.empty() ? u"(" : u" AND (") + condition + u")";
            }
        }
        text out = left->sql(false) + kind + right->sql(false) + u" ON " + on;
        return outermost ? out : u"(" + out + u")";
    }
};

std::unique_ptr<from_source> table_source(const text& name, const text& alias,
                                          const text& database) {
    auto source = std::make_unique<from_source>();
    if (!database.empty()) {
        source->table_sql = name_sql(database) + u".";
    }
    source->table_sql += name_sql(name);
    if (!alias.empty()) {
        source->table_sql += u" AS " + name_sql(alias);
    }
    source->names.push_back(alias.empty() ? name : alias);
    return source;
}

text from_sql(const std::vector<jet_query_row>& rows) {
    std::vector<std::unique_ptr<from_source>> sources;
    for (const auto* row : rows_of(rows, jet_query_attribute::table)) {
        sources.push_back(table_source(row->name1, row->name2, row->expression));
    }
    for (const auto* join : rows_of(rows, jet_query_attribute::join)) {
        auto take = [&](std::u16string_view name) -> std::unique_ptr<from_source> {
            for (auto it = sources.begin(); it != sources.end(); ++it) {
                if ((*it)->holds(name)) {
                    auto taken = std::move(*it);
                    sources.erase(it);
                    return taken;
                }
            }
            return table_source(text(name), {}, {});
        };
        const auto both = std::find_if(sources.begin(), sources.end(), [&](const auto& source) {
            return source->holds(join->name1) && source->holds(join->name2);
        });
        if (both != sources.end() && (*both)->left) {
            // Another condition of a join already made.
            (*both)->conditions.push_back(join->expression);
            continue;
        }
        auto joined = std::make_unique<from_source>();
        joined->left = take(join->name1);
        joined->right = take(join->name2);
        joined->join_kind = join->flag;
        joined->conditions.push_back(join->expression);
        joined->names = joined->left->names;
        joined->names.insert(joined->names.end(), joined->right->names.begin(),
                             joined->right->names.end());
        sources.push_back(std::move(joined));
    }
    text sql;
    for (const auto& source : sources) {
        sql += (sql.empty() ? u"" : u", ") + source->sql(true);
    }
    return sql;
}

text parameter_type(std::int16_t flag) {
    switch (flag) {
        case 1:
            return u"Bit";
        case 2:
            return u"Byte";
        case 3:
            return u"Short";
        case 4:
            return u"Long";
        case 5:
            return u"Currency";
        case 6:
            return u"IEEESingle";
        case 7:
            return u"IEEEDouble";
        case 8:
            return u"DateTime";
        case 9:
            return u"Binary";
        case 10:
            return u"Text";
        case 11:
            return u"LongBinary";
        case 12:
            return u"Memo";
        case 15:
            return u"Guid";
        default:
            return u"Value";
    }
}

text parameters_sql(const std::vector<jet_query_row>& rows) {
    text sql;
    for (const auto* row : rows_of(rows, jet_query_attribute::parameter)) {
        sql += (sql.empty() ? u"PARAMETERS " : u", ") + name_sql(row->name1) + u" " +
               parameter_type(row->flag);
    }
    return sql.empty() ? sql : sql + u"; ";
}

text order_by_sql(const std::vector<jet_query_row>& rows) {
    text sql;
    for (const auto* row : rows_of(rows, jet_query_attribute::order_by)) {
        sql += (sql.empty() ? u" ORDER BY " : u", ") + row->expression;
        if (same_name(row->name1, u"D")) {
            sql += u" DESC";
        }
    }
    return sql;
}

text select_sql(const std::vector<jet_query_row>& rows) {
    const std::int16_t flags = flags_of(rows);
    text sql = parameters_sql(rows) + u"SELECT ";
    if ((flags & distinct) != 0) {
        sql += u"DISTINCT ";
    } else if ((flags & distinct_row) != 0) {
        sql += u"DISTINCTROW ";
    }
    if ((flags & top) != 0) {
        const jet_query_row* row = row_of(rows, jet_query_attribute::flags);
        sql += u"TOP " + row->name1 + ((flags & percent) != 0 ? u" PERCENT " : u" ");
    }
    text columns;
    for (const auto* row : rows_of(rows, jet_query_attribute::column)) {
        columns += (columns.empty() ? u"" : u", ") + row->expression;
        if (!row->name1.empty()) {
            columns += u" AS " + name_sql(row->name1);
        }
    }
    if ((flags & select_star) != 0) {
        columns += columns.empty() ? u"*" : u", *";
    }
    sql += columns;
    const text from = from_sql(rows);
    if (!from.empty()) {
        sql += u" FROM " + from;
        if (const jet_query_row* remote = row_of(rows, jet_query_attribute::remote_db)) {
            sql += u" IN '" + remote->name1 + u"'";
            if (!remote->expression.empty()) {
                sql += u" [" + remote->expression + u"]";
            }
        }
    }
    if (const jet_query_row* where = row_of(rows, jet_query_attribute::where)) {
        sql += u" WHERE " + where->expression;
    }
    text groups;
    for (const auto* row : rows_of(rows, jet_query_attribute::group_by)) {
        groups += (groups.empty() ? u" GROUP BY " : u", ") + row->expression;
    }
    sql += groups;
    if (const jet_query_row* having = row_of(rows, jet_query_attribute::having)) {
        sql += u" HAVING " + having->expression;
    }
    sql += order_by_sql(rows);
    if ((flags & owner_access) != 0) {
        sql += u" WITH OWNERACCESS OPTION";
    }
    return sql;
}

text union_sql(const std::vector<jet_query_row>& rows) {
    text parts[2];
    for (const auto* row : rows_of(rows, jet_query_attribute::table)) {
        if (row->name2 == union_part_1) {
            parts[0] = one_line(row->expression);
        } else if (row->name2 == union_part_2) {
            parts[1] = one_line(row->expression);
        }
    }
    if (parts[0].empty() || parts[1].empty()) {
        return {};
    }
    const bool distinct_rows = (flags_of(rows) & union_distinct) != 0;
    return parts[0] + (distinct_rows ? u" UNION " : u" UNION ALL ") + parts[1] + order_by_sql(rows);
}

}  // namespace

jet_query_kind jet_query_kind_of(std::uint32_t object_flags,
                                 const std::vector<jet_query_row>& rows) {
    switch (object_flags & 0xF0u) {
        case 0:
            break;
        case 16:
            return jet_query_kind::crosstab;
        case 32:
            return jet_query_kind::delete_rows;
        case 48:
            return jet_query_kind::update;
        case 64:
            return jet_query_kind::append;
        case 80:
            return jet_query_kind::make_table;
        case 96:
            return jet_query_kind::data_definition;
        case 112:
            return jet_query_kind::pass_through;
        case 128:
            return jet_query_kind::union_query;
        default:
            return jet_query_kind::unknown;
    }
    const jet_query_row* type = row_of(rows, jet_query_attribute::type);
    switch (type != nullptr ? type->flag : 1) {
        case 1:
            return jet_query_kind::select;
        case 2:
            return jet_query_kind::make_table;
        case 3:
            return jet_query_kind::append;
        case 4:
            return jet_query_kind::update;
        case 5:
            return jet_query_kind::delete_rows;
        case 6:
            return jet_query_kind::crosstab;
        case 7:
            return jet_query_kind::data_definition;
        case 8:
            return jet_query_kind::pass_through;
        case 9:
            return jet_query_kind::union_query;
        default:
            return jet_query_kind::unknown;
    }
}

std::u16string jet_query_sql(jet_query_kind kind, const std::vector<jet_query_row>& rows) {
    text sql;
    if (kind == jet_query_kind::select) {
        sql = select_sql(rows);
    } else if (kind == jet_query_kind::union_query) {
        sql = union_sql(rows);
    }
    return sql.empty() ? sql : one_line(sql) + u";";
}

std::vector<std::u16string> jet_query_parameters(const std::vector<jet_query_row>& rows) {
    std::vector<std::u16string> names;
    for (const auto* row : rows_of(rows, jet_query_attribute::parameter)) {
        names.push_back(row->name1);
    }
    return names;
}
