// Rewriting DB2 queries and expressions token by token into SQLite text.
#include "engine/sql/db2lite_rewriter.h"

#include <array>
#include <string_view>

#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_monitor.h"
#include "engine/execution/db2lite_session.h"
#include "engine/values/db2lite_hex.h"

namespace {

using tk = db2lite_token_kind;

// Words that are SQL syntax wherever they stand; every other word is a name.
bool is_keyword(std::string_view word) {
    static constexpr std::array<std::string_view, 46> words = {
        "ALL",     "AND",     "ANY",       "AS",      "ASC",  "BETWEEN",  "BY",    "CASE",
        "CAST",    "COLLATE", "CROSS",     "DEFAULT", "DESC", "DISTINCT", "ELSE",  "END",
        "ESCAPE",  "EXCEPT",  "EXISTS",    "FALSE",   "FROM", "FULL",     "GROUP", "HAVING",
        "IN",      "INNER",   "INTERSECT", "IS",      "JOIN", "LEFT",     "LIKE",  "LIMIT",
        "NATURAL", "NOT",     "NULL",      "OFFSET",  "ON",   "OR",       "ORDER", "OUTER",
        "RIGHT",   "SELECT",  "SOME",      "THEN",    "TRUE", "UNION",
    };
    static constexpr std::array<std::string_view, 5> more = {"USING", "VALUES", "WHEN", "WHERE",
                                                             "WITH"};
    for (const auto w : words) {
        if (w == word) {
            return true;
        }
    }
    for (const auto w : more) {
        if (w == word) {
            return true;
        }
    }
    return false;
}

// DB2 function names SQLite spells differently.
std::string_view function_name(std::string_view name) {
    struct mapping {
        std::string_view db2;
        std::string_view sqlite;
    };
    static constexpr mapping map[] = {
        {"UCASE", "UPPER"},
        {"LCASE", "LOWER"},
        {"SUBSTRING", "SUBSTR"},
        {"CHAR_LENGTH", "LENGTH"},
        {"CHARACTER_LENGTH", "LENGTH"},
        {"POSSTR", "INSTR"},
        {"COUNT_BIG", "COUNT"},
        {"CEILING", "CEIL"},
        {"LEFT", "db2lite_left"},
        {"RIGHT", "db2lite_right"},
    };
    for (const auto& m : map) {
        if (m.db2 == name) {
            return m.sqlite;
        }
    }
    return name;
}

// ROWS or RANGE opening the frame of a window, as DB2 writes it.
bool starts_window_frame(const std::vector<db2lite_token>& tokens, std::size_t i, std::size_t end) {
    if (!(tokens[i].is_word("ROWS") || tokens[i].is_word("RANGE")) || i + 1 >= end) {
        return false;
    }
    const db2lite_token& next = tokens[i + 1];
    return next.is_word("BETWEEN") || next.is_word("UNBOUNDED") || next.is_word("CURRENT") ||
           next.kind == tk::integer;
}

// The other words of a window's frame: UNBOUNDED PRECEDING, n FOLLOWING, CURRENT ROW.
bool is_window_frame_word(const std::vector<db2lite_token>& tokens, std::size_t i,
                          std::size_t begin, std::size_t end) {
    const db2lite_token& t = tokens[i];
    const db2lite_token* next = i + 1 < end ? &tokens[i + 1] : nullptr;
    const db2lite_token* previous = i > begin ? &tokens[i - 1] : nullptr;
    if (t.is_word("UNBOUNDED")) {
        return next != nullptr && (next->is_word("PRECEDING") || next->is_word("FOLLOWING"));
    }
    if (t.is_word("PRECEDING") || t.is_word("FOLLOWING")) {
        return previous != nullptr &&
               (previous->is_word("UNBOUNDED") || previous->kind == tk::integer);
    }
    if (t.is_word("CURRENT")) {
        return next != nullptr && next->is_word("ROW");
    }
    if (t.is_word("ROW")) {
        return previous != nullptr && previous->is_word("CURRENT");
    }
    return starts_window_frame(tokens, i, end);
}

// Words after which an ORDER BY's last sort key is complete: the row limits, isolation and
// cursor clauses of a query, set operators, and the frame of a window.
bool ends_order_by(const std::vector<db2lite_token>& tokens, std::size_t i, std::size_t end) {
    auto word_at = [&](std::size_t at, std::string_view w) {
        return at < end && tokens[at].is_word(w);
    };
    const db2lite_token& t = tokens[i];
    if (t.is_word("LIMIT") || t.is_word("OFFSET") || t.is_word("UNION") || t.is_word("EXCEPT") ||
        t.is_word("INTERSECT")) {
        return true;
    }
    if (t.is_word("FETCH")) {
        return word_at(i + 1, "FIRST") || word_at(i + 1, "NEXT");
    }
    if (t.is_word("FOR")) {
        return word_at(i + 1, "READ") || word_at(i + 1, "FETCH") || word_at(i + 1, "UPDATE");
    }
    if (t.is_word("WITH")) {
        return word_at(i + 1, "UR") || word_at(i + 1, "CS") || word_at(i + 1, "RS") ||
               word_at(i + 1, "RR");
    }
    if (t.is_word("OPTIMIZE")) {
        return word_at(i + 1, "FOR");
    }
    return starts_window_frame(tokens, i, end);
}

bool is_operator(const db2lite_token& t) {
    if (t.kind != tk::symbol) {
        return false;
    }
    return t.text != ")";
}

}  // namespace

struct db2lite_rewriter::frame {
    enum class clause_t { other, select_list, from } clause = clause_t::other;
    bool expect_table = false;
    bool in_on = false;
    bool table_subquery = false;
    bool name_items = false;
    std::size_t item_first = 0;
    int item_ordinal = 0;
    bool saw_star = false;
    // In this level's ORDER BY: the first token of the sort key being written, and what
    // the key says so far about its direction and its NULLs.
    bool in_order_by = false;
    std::size_t sort_key_first = 0;
    bool sort_key_descending = false;
    bool sort_key_places_nulls = false;
};

db2lite_rewriter::db2lite_rewriter(db2lite_session& session, const db2lite_parsed& parsed)
    : session_(session), parsed_(parsed) {}

void db2lite_rewriter::space() {
    if (!out_.empty() && out_.back() != ' ') {
        out_ += ' ';
    }
}

void db2lite_rewriter::query(db2lite_token_range range, bool name_items) {
    const auto& tokens = parsed_.tokens;
    // Names of common table expressions are tables of the statement, not of the catalog.
    if (tokens[range.begin].is_word("WITH")) {
        int depth = 0;
        bool expect_name = true;
        for (std::size_t i = range.begin + 1; i < range.end; ++i) {
            const auto& t = tokens[i];
            if (t.is_symbol("(")) {
                ++depth;
            } else if (t.is_symbol(")")) {
                --depth;
            } else if (depth == 0) {
                if (expect_name && t.is_name()) {
                    common_tables_.insert(t.text);
                    expect_name = false;
                } else if (t.is_symbol(",")) {
                    expect_name = true;
                } else if (t.is_word("SELECT") || t.is_word("VALUES")) {
                    break;
                }
            }
        }
    }
    // DB2's VALUES 1, 2 is two rows of one value; SQLite wants each row in parentheses.
    if (tokens[range.begin].is_word("VALUES") && range.begin + 1 < range.end &&
        !tokens[range.begin + 1].is_symbol("(")) {
        out_ += "VALUES ";
        std::size_t start = range.begin + 1;
        int depth = 0;
        for (std::size_t i = start; i <= range.end; ++i) {
            const bool at_end = i == range.end;
            if (!at_end && tokens[i].is_symbol("(")) {
                ++depth;
            } else if (!at_end && tokens[i].is_symbol(")")) {
                --depth;
            }
            if (at_end || (depth == 0 && tokens[i].is_symbol(","))) {
                if (start > range.begin + 1) {
                    out_ += ", ";
                }
                out_ += '(';
                emit({start, i}, false);
                out_ += ')';
                start = i + 1;
            }
        }
        return;
    }
    emit(range, name_items);
}

void db2lite_rewriter::expression(db2lite_token_range range) {
    emit(range, false);
}

void db2lite_rewriter::target(const db2lite_table_def& table, const std::string& correlation) {
    space();
    out_ += db2lite_quoted(table.storage);
    out_ += " AS ";
    out_ += db2lite_quoted(correlation.empty() ? table.name : correlation);
    tables_.push_back(table);
}

const db2lite_table_def& db2lite_rewriter::resolve(const std::string& schema,
                                                   const std::string& name) {
    const std::string& resolved_schema = session_.schema_or_current(schema);
    for (const auto& t : tables_) {
        if (t.schema == resolved_schema && t.name == name) {
            return t;
        }
    }
    tables_.push_back(session_.defined_table(resolved_schema, name));
    return tables_.back();
}

std::size_t db2lite_rewriter::alias(std::size_t i, std::size_t end, std::string& alias_out) {
    const auto& tokens = parsed_.tokens;
    alias_out.clear();
    if (i < end && tokens[i].is_word("AS")) {
        if (i + 1 < end && tokens[i + 1].is_name()) {
            alias_out = tokens[i + 1].text;
            aliases_.insert(alias_out);
            return i + 2;
        }
        throw db2lite_msg::syntax_error(db2lite_token_display(tokens[i + 1], parsed_.sql), "AS",
                                        "<identifier>");
    }
    if (i < end && (tokens[i].kind == tk::delimited ||
                    (tokens[i].kind == tk::word && !is_keyword(tokens[i].text) &&
                     !tokens[i].is_word("FETCH") && !tokens[i].is_word("FOR") &&
                     !tokens[i].is_word("OPTIMIZE") && !tokens[i].is_word("WINDOW")))) {
        alias_out = tokens[i].text;
        aliases_.insert(alias_out);
        return i + 1;
    }
    return i;
}

std::size_t db2lite_rewriter::table_function(std::size_t i, std::size_t end, frame& f) {
    const auto& tokens = parsed_.tokens;
    // TABLE ( [schema .] name ( arguments ) ) [AS] correlation
    std::size_t at = i + 2;
    std::string schema;
    if (at + 2 < end && tokens[at].is_name() && tokens[at + 1].is_symbol(".")) {
        schema = tokens[at].text;
        at += 2;
    }
    if (at + 1 >= end || !tokens[at].is_name() || !tokens[at + 1].is_symbol("(")) {
        throw db2lite_msg::syntax_error(
            db2lite_token_display(tokens[at < end ? at : end - 1], parsed_.sql), "TABLE (",
            "<function-name>");
    }
    const std::string& name = tokens[at].text;
    if (name != "MON_GET_CONNECTION" || !(schema.empty() || schema == "SYSPROC")) {
        throw db2lite_msg::not_supported("table functions");
    }
    // Its default privilege is nobody's: DBADM runs it, as DB2 lets DBADM, DATAACCESS and
    // SQLADM (authorities db2lite has only the first of).
    if (!session_.catalog().is_dbadm(session_.user())) {
        throw db2lite_msg::not_authorized("EXECUTE", "SYSPROC.MON_GET_CONNECTION");
    }
    const std::size_t arguments = at + 2;
    std::size_t close = arguments;
    for (int depth = 1; close < end; ++close) {
        if (tokens[close].is_symbol("(")) {
            ++depth;
        } else if (tokens[close].is_symbol(")") && --depth == 0) {
            break;
        }
    }
    if (close + 1 >= end || !tokens[close + 1].is_symbol(")")) {
        throw db2lite_msg::syntax_error(db2lite_token_display(tokens[end - 1], parsed_.sql),
                                        "TABLE (", ")");
    }
    space();
    out_ += db2lite_mon_get_connection_table;
    out_ += '(';
    expression(db2lite_token_range{arguments, close});
    out_ += ')';
    std::string correlation;
    i = alias(close + 2, end, correlation);
    out_ += " AS ";
    out_ += db2lite_quoted(correlation.empty() ? name : correlation);
    f.expect_table = false;
    return i;
}

std::size_t db2lite_rewriter::table_reference(std::size_t i, std::size_t end, frame& f) {
    const auto& tokens = parsed_.tokens;
    if (tokens[i].is_word("TABLE") && i + 1 < end && tokens[i + 1].is_symbol("(")) {
        return table_function(i, end, f);
    }
    if (!tokens[i].is_name()) {
        throw db2lite_msg::syntax_error(db2lite_token_display(tokens[i], parsed_.sql), "FROM",
                                        "<table-name>");
    }
    std::string schema;
    std::string name = tokens[i].text;
    ++i;
    if (i + 1 < end && tokens[i].is_symbol(".") && tokens[i + 1].is_name()) {
        schema = std::move(name);
        name = tokens[i + 1].text;
        i += 2;
    }
    if (i < end && tokens[i].is_symbol("(")) {
        throw db2lite_msg::not_supported("table functions");
    }
    std::string correlation;
    i = alias(i, end, correlation);
    space();
    if (schema.empty() && common_tables_.count(name) != 0) {
        out_ += db2lite_quoted(name);
        if (!correlation.empty()) {
            out_ += " AS " + db2lite_quoted(correlation);
        }
    } else {
        const db2lite_table_def& table = resolve(schema, name);
        out_ += db2lite_quoted(table.storage);
        out_ += " AS ";
        out_ += db2lite_quoted(correlation.empty() ? table.name : correlation);
    }
    f.expect_table = false;
    return i;
}

std::size_t db2lite_rewriter::name_chain(std::size_t i, std::size_t end) {
    const auto& tokens = parsed_.tokens;
    std::vector<std::size_t> parts{i};
    bool star = false;
    std::size_t j = i + 1;
    while (j + 1 < end && tokens[j].is_symbol(".")) {
        if (tokens[j + 1].is_name()) {
            parts.push_back(j + 1);
            j += 2;
        } else if (tokens[j + 1].is_symbol("*")) {
            star = true;
            j += 2;
            break;
        } else {
            break;
        }
    }
    space();
    if (!star && j < end && tokens[j].is_symbol("(") && parts.size() <= 2) {
        // A function call; a schema before the name (SYSFUN.X) does not matter here.
        const auto& fn = tokens[parts.back()];
        // SQLite's char() turns code points into characters, DB2's CHAR turns any value into
        // its text: no result of one is the other's, so CHAR is refused as DB2 functions
        // db2lite lacks are. After AS (in CAST), CHAR(n) is a type.
        if (fn.is_name() && fn.text == "CHAR" && !(i > 0 && tokens[i - 1].is_word("AS"))) {
            throw db2lite_msg::function_not_found(fn.text);
        }
        if (fn.kind == tk::word) {
            out_ += function_name(fn.text);
        } else {
            out_ += db2lite_quoted(fn.text);
        }
        return j;
    }
    if (!star) {
        const std::string& name = tokens[parts.back()].text;
        if (parts.size() == 1 && i > 0 && tokens[i - 1].is_word("AS")) {
            aliases_.insert(name);
        } else {
            column_references_.push_back(name);
        }
    }
    // SCHEMA.TABLE.COLUMN: tables are named by their table name (or correlation) here.
    const std::size_t first = parts.size() >= 3 ? parts.size() - 2 : 0;
    for (std::size_t p = first; p < parts.size(); ++p) {
        if (p > first) {
            out_ += '.';
        }
        out_ += db2lite_quoted(tokens[parts[p]].text);
    }
    if (star) {
        out_ += ".*";
    }
    return j;
}

bool db2lite_rewriter::special_register(std::size_t& i, std::size_t end) {
    const auto& tokens = parsed_.tokens;
    const auto& t = tokens[i];
    auto literal = [this](const std::string& value) {
        space();
        db2lite_append_string_constant(value, out_);
    };
    auto current = [this](char kind) {
        space();
        out_ += "db2lite_current('";
        out_ += kind;
        out_ += "')";
    };
    if (t.is_word("CURRENT") && i + 1 < end && tokens[i + 1].kind == tk::word) {
        const std::string& what = tokens[i + 1].text;
        if (what == "DATE" || what == "TIME" || what == "TIMESTAMP") {
            current(what == "DATE" ? 'D' : (what == "TIME" ? 'T' : 'S'));
        } else if (what == "SCHEMA" || what == "SQLID") {
            literal(session_.current_schema());
        } else if (what == "USER") {
            literal(session_.user());
        } else {
            return false;
        }
        i += 2;
        return true;
    }
    if (t.is_word("CURRENT_DATE")) {
        current('D');
    } else if (t.is_word("CURRENT_TIME")) {
        current('T');
    } else if (t.is_word("CURRENT_TIMESTAMP")) {
        current('S');
    } else if (t.is_word("CURRENT_SCHEMA")) {
        literal(session_.current_schema());
    } else if (t.is_word("USER") || t.is_word("SESSION_USER") || t.is_word("SYSTEM_USER") ||
               t.is_word("CURRENT_USER")) {
        literal(session_.user());
    } else {
        return false;
    }
    ++i;
    return true;
}

bool db2lite_rewriter::ignorable_clause(std::size_t& i, std::size_t end) {
    const auto& tokens = parsed_.tokens;
    const auto& t = tokens[i];
    auto word_at = [&](std::size_t at, std::string_view w) {
        return at < end && tokens[at].is_word(w);
    };
    if (t.is_word("WITH") && (word_at(i + 1, "UR") || word_at(i + 1, "CS") ||
                              word_at(i + 1, "RS") || word_at(i + 1, "RR"))) {
        i += 2;
        return true;
    }
    if (t.is_word("FOR") && (word_at(i + 1, "READ") || word_at(i + 1, "FETCH")) &&
        word_at(i + 2, "ONLY")) {
        i += 3;
        return true;
    }
    if (t.is_word("FOR") && word_at(i + 1, "UPDATE")) {
        i += 2;
        if (word_at(i, "OF")) {
            ++i;
            while (i < end && (tokens[i].is_name() || tokens[i].is_symbol(","))) {
                ++i;
            }
        }
        return true;
    }
    if (t.is_word("OPTIMIZE") && word_at(i + 1, "FOR") && i + 2 < end &&
        tokens[i + 2].kind == tk::integer && (word_at(i + 3, "ROW") || word_at(i + 3, "ROWS"))) {
        i += 4;
        return true;
    }
    if (t.is_word("FETCH") && (word_at(i + 1, "FIRST") || word_at(i + 1, "NEXT"))) {
        std::size_t j = i + 2;
        std::string count = "1";
        if (j < end && tokens[j].kind == tk::integer) {
            count = tokens[j].text;
            ++j;
        }
        if (!(word_at(j, "ROW") || word_at(j, "ROWS")) || !word_at(j + 1, "ONLY")) {
            const std::size_t at = j < end ? j : end;
            throw db2lite_msg::syntax_error(db2lite_token_display(tokens[at], parsed_.sql),
                                            tokens[at - 1].text, "ROWS");
        }
        space();
        out_ += "LIMIT ";
        out_ += count;
        i = j + 2;
        return true;
    }
    return false;
}

void db2lite_rewriter::build_indexes_if_selective() const {
    if (selective_) {
        for (const auto& table : tables_) {
            session_.build_pending_indexes(table);
        }
    }
}

void db2lite_rewriter::verify_columns() const {
    auto same_ignoring_case = [](const std::string& a, const std::string& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i];
            char y = b[i];
            x = (x >= 'a' && x <= 'z') ? static_cast<char>(x - 32) : x;
            y = (y >= 'a' && y <= 'z') ? static_cast<char>(y - 32) : y;
            if (x != y) {
                return false;
            }
        }
        return true;
    };
    for (const auto& reference : column_references_) {
        if (aliases_.count(reference) != 0) {
            continue;
        }
        bool exact = false;
        bool other_case = false;
        for (const auto& table : tables_) {
            for (const auto& column : table.columns) {
                if (column.name == reference) {
                    exact = true;
                } else if (same_ignoring_case(column.name, reference)) {
                    other_case = true;
                }
            }
        }
        if (!exact && other_case) {
            throw db2lite_msg::column_not_valid(reference);
        }
    }
}

void db2lite_rewriter::finish_item(frame& f, std::size_t end_token) {
    if (!f.name_items) {
        return;
    }
    const auto& tokens = parsed_.tokens;
    std::size_t first = f.item_first;
    while (first < end_token &&
           (tokens[first].is_word("DISTINCT") || tokens[first].is_word("ALL"))) {
        ++first;
    }
    ++f.item_ordinal;
    const std::size_t n = end_token > first ? end_token - first : 0;
    if (n == 0) {
        return;
    }
    const auto& last = tokens[end_token - 1];
    if (last.is_symbol("*")) {
        f.saw_star = true;
        return;
    }
    // A bare column reference: name(.name)*.
    bool chain = true;
    for (std::size_t k = 0; k < n; ++k) {
        const auto& t = tokens[first + k];
        if (k % 2 == 0 ? !(t.is_name() && !(t.kind == tk::word && is_keyword(t.text)))
                       : !t.is_symbol(".")) {
            chain = false;
            break;
        }
    }
    if (chain && n % 2 == 1) {
        // Special registers are expressions, not columns.
        const auto& t = tokens[first];
        if (!(n == 1 && t.kind == tk::word &&
              (t.text == "USER" || t.text == "CURRENT_DATE" || t.text == "CURRENT_TIME" ||
               t.text == "CURRENT_TIMESTAMP" || t.text == "SESSION_USER" ||
               t.text == "CURRENT_SCHEMA"))) {
            return;
        }
    }
    if (n >= 2 && last.is_name() && !(last.kind == tk::word && is_keyword(last.text))) {
        const auto& before = tokens[end_token - 2];
        if (before.is_word("AS") ||
            (!before.is_symbol(".") && !is_operator(before) &&
             !(before.kind == tk::word && is_keyword(before.text)) && !before.is_word("CURRENT"))) {
            return;  // aliased
        }
    }
    if (!f.saw_star) {
        out_ += " AS \"" + std::to_string(f.item_ordinal) + "\"";
    }
}

// DB2 sorts NULL above every other value; SQLite below. A sort key that does not place
// its NULLs itself gets DB2's place for them: last ascending, first descending.
void db2lite_rewriter::finish_sort_key(frame& f, std::size_t end_token) {
    if (!f.in_order_by) {
        return;
    }
    if (end_token > f.sort_key_first && !f.sort_key_places_nulls) {
        space();
        out_ += f.sort_key_descending ? "NULLS FIRST" : "NULLS LAST";
    }
    f.sort_key_first = end_token + 1;
    f.sort_key_descending = false;
    f.sort_key_places_nulls = false;
}

void db2lite_rewriter::emit(db2lite_token_range range, bool name_items) {
    const auto& tokens = parsed_.tokens;
    std::vector<frame> stack(1);
    stack[0].name_items = name_items;
    std::size_t i = range.begin;
    const std::size_t end = range.end;
    while (i < end) {
        const db2lite_token& t = tokens[i];
        frame& f = stack.back();
        switch (t.kind) {
            case tk::word: {
                if (f.in_order_by && ends_order_by(tokens, i, end)) {
                    finish_sort_key(f, i);
                    f.in_order_by = false;
                }
                if (ignorable_clause(i, end) || special_register(i, end)) {
                    continue;
                }
                const std::string& w = t.text;
                if (f.clause == frame::clause_t::from && f.expect_table && !f.in_on &&
                    !is_keyword(w)) {
                    i = table_reference(i, end, f);
                    continue;
                }
                if (w == "SELECT") {
                    f.clause = frame::clause_t::select_list;
                    f.item_first = i + 1;
                    if (i + 1 < end && tokens[i + 1].is_word("DISTINCT")) {
                        selective_ = true;
                    }
                } else if (w == "FROM") {
                    if (f.clause == frame::clause_t::select_list) {
                        finish_item(f, i);
                    }
                    f.name_items = false;
                    f.clause = frame::clause_t::from;
                    f.expect_table = true;
                    f.in_on = false;
                } else if (w == "JOIN") {
                    f.expect_table = true;
                    f.in_on = false;
                    selective_ = true;
                } else if (w == "ON" && f.clause == frame::clause_t::from) {
                    f.in_on = true;
                } else if (w == "WHERE" || w == "GROUP" || w == "HAVING" || w == "ORDER" ||
                           w == "UNION" || w == "EXCEPT" || w == "INTERSECT") {
                    selective_ = true;
                    if (f.clause == frame::clause_t::select_list) {
                        finish_item(f, i);
                    }
                    f.name_items = false;
                    f.clause = frame::clause_t::other;
                    if (w == "ORDER" && i + 1 < end && tokens[i + 1].is_word("BY")) {
                        f.in_order_by = true;
                        f.sort_key_first = i + 2;
                    }
                } else if (f.in_order_by && w == "DESC") {
                    f.sort_key_descending = true;
                } else if (f.in_order_by && w == "NULLS" && i + 1 < end &&
                           (tokens[i + 1].is_word("FIRST") || tokens[i + 1].is_word("LAST"))) {
                    f.sort_key_places_nulls = true;
                }
                const bool keyword =
                    is_keyword(w) &&
                    !((w == "LEFT" || w == "RIGHT") && i + 1 < end && tokens[i + 1].is_symbol("("));
                const bool contextual =
                    (w == "NULLS" && i + 1 < end &&
                     (tokens[i + 1].is_word("FIRST") || tokens[i + 1].is_word("LAST"))) ||
                    ((w == "FIRST" || w == "LAST") && i > range.begin &&
                     tokens[i - 1].is_word("NULLS")) ||
                    (w == "PARTITION" && i + 1 < end && tokens[i + 1].is_word("BY")) ||
                    (w == "OVER" && i + 1 < end && tokens[i + 1].is_symbol("(")) ||
                    is_window_frame_word(tokens, i, range.begin, end);
                if (keyword || contextual) {
                    space();
                    out_ += w;
                    ++i;
                } else {
                    i = name_chain(i, end);
                }
                continue;
            }
            case tk::delimited:
                if (f.clause == frame::clause_t::from && f.expect_table && !f.in_on) {
                    i = table_reference(i, end, f);
                } else {
                    i = name_chain(i, end);
                }
                continue;
            case tk::symbol:
                if (t.text == "(") {
                    frame inner;
                    if (f.clause == frame::clause_t::from && f.expect_table && !f.in_on) {
                        inner.table_subquery = true;
                        const auto& next = tokens[i + 1];
                        if (!(next.is_word("SELECT") || next.is_word("WITH") ||
                              next.is_word("VALUES"))) {
                            inner.clause = frame::clause_t::from;
                            inner.expect_table = true;
                        }
                    }
                    space();
                    out_ += '(';
                    stack.push_back(inner);
                    ++i;
                    continue;
                }
                if (t.text == ")") {
                    if (stack.size() == 1) {
                        throw db2lite_msg::syntax_error(")", "", "END-OF-STATEMENT");
                    }
                    if (f.clause == frame::clause_t::select_list) {
                        finish_item(f, i);
                    }
                    finish_sort_key(f, i);
                    const bool table_subquery = f.table_subquery;
                    stack.pop_back();
                    out_ += ')';
                    ++i;
                    if (table_subquery) {
                        frame& outer = stack.back();
                        outer.expect_table = false;
                        std::string correlation;
                        i = alias(i, end, correlation);
                        if (!correlation.empty()) {
                            out_ += " AS " + db2lite_quoted(correlation);
                        }
                    }
                    continue;
                }
                if (t.text == ",") {
                    if (f.in_order_by) {
                        finish_sort_key(f, i);
                    } else if (f.clause == frame::clause_t::select_list) {
                        finish_item(f, i);
                        f.item_first = i + 1;
                    } else if (f.clause == frame::clause_t::from && !f.in_on) {
                        f.expect_table = true;
                    }
                    out_ += ',';
                    ++i;
                    continue;
                }
                space();
                out_ += t.text;
                ++i;
                continue;
            case tk::string:
                space();
                db2lite_append_string_constant(t.text, out_);
                ++i;
                continue;
            case tk::hex_string:
                space();
                out_ += "X'";
                db2lite_hex::append(t.text, out_);
                out_ += '\'';
                ++i;
                continue;
            case tk::integer:
            case tk::decimal:
            case tk::floating:
                space();
                out_ += t.text;
                ++i;
                continue;
            case tk::parameter:
                space();
                out_ += '?';
                markers_.push_back(parsed_.marker_index[i]);
                ++i;
                continue;
            case tk::end:
                ++i;
                continue;
        }
    }
    if (stack.size() != 1) {
        throw db2lite_msg::syntax_error("END-OF-STATEMENT", "", ")");
    }
    if (stack[0].clause == frame::clause_t::select_list) {
        finish_item(stack[0], end);
    }
    finish_sort_key(stack[0], end);
}
