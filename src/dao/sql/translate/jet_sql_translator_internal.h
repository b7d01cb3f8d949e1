#pragma once

// Shared by the translator's source files only.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dao/sql/common/jet_sql_types.h"
#include "dao/sql/parse/jet_sql_ast.h"
#include "dao/sql/translate/jet_sql_translator.h"

namespace jet_sql_detail {

using text = std::u16string;

// How values of each type are held in SQLite:
//   Yes/No and logical results: -1/0 as Access has them
//   integers: INTEGER; Single, Double: REAL; Date/Time: REAL, the Access date number
//   Currency: INTEGER ten-thousandths (exact sums and comparisons)
//   Decimal: TEXT, the exact digits (read as REAL where it is computed with)
//   Text, Memo: TEXT with the Access collation; Binary, OLE, GUID: BLOB
//
// A comparison (and the other logical operators) is first emitted as a SQLite condition
// (1/0/NULL) so that joins and filters stay plain; where its value is needed it becomes
// -(condition), Access's -1/0.

// An emitted expression with its type.
struct typed {
    text sql;
    jet_sql_type type = jet_sql_null_type;
    std::int32_t size = 0;  // text: the longest value in characters, 0 when unbounded
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
    bool logical = false;    // sql is a condition: 1, 0 or NULL
    bool collated = false;   // text that already compares with the Access collation
    bool plain = false;      // a column or a literal, as written
    bool aggregate = false;  // holds an aggregate of the current query
    const jet_sql_expr* node = nullptr;
    text origin_table;  // a plain column of a table
    text origin_column;
    text column_name;  // a column: its name and its FROM item's
    text range_name;
    std::uint64_t ranges = 0;                // FROM items of the current query it reads
    std::vector<const jet_sql_expr*> loose;  // its columns outside any aggregate
};

struct range_column {
    text name;
    jet_sql_type type = jet_sql_text;
    std::int32_t size = 0;
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
    text sql;
    bool collated = false;
    text origin_table;
    text origin_column;
    const jet_sql_table_info* table = nullptr;  // a copied table's column
    int table_column = -1;
};

// One item of a FROM clause: a table or a derived table.
struct range {
    text name;       // what qualifies its columns
    text sql_alias;  // r1, r2...
    std::vector<range_column> columns;
    const jet_sql_table_info* table = nullptr;  // a copied table, which has a rowid
};

enum class clause_t { select, from, where, group_by, having, order_by };

struct output {
    typed value;
    text name;
    bool named = false;         // an alias or a column's own name
    bool plain_column = false;  // a column as written, whose name may need its table
    bool from_star = false;     // one of the columns of * or Table.*
    text qualifier;             // that table
};

struct scope {
    scope* outer = nullptr;
    std::deque<range> ranges;
    clause_t clause = clause_t::select;
    int aggregate_depth = 0;
    bool has_aggregate = false;
    std::vector<text> group_sql;                   // GROUP BY expressions, as emitted
    const std::vector<output>* outputs = nullptr;  // select items so far, for aliases
    int resolving_alias = 0;
};

struct order_key {
    typed value;
    bool descending = false;
    const jet_sql_expr* item = nullptr;  // as written, for messages
};

// A translated SELECT core, before it becomes text: kept apart so that a UNION can give
// its branches one column type each.
struct core_parts {
    bool distinct = false;
    bool has_top = false;
    bool top_percent = false;
    double top = 0;
    std::vector<output> outputs;
    text from_sql;
    text where_sql;
    text group_sql;
    text having_sql;
    std::vector<order_key> keys;
};

struct query_result {
    text sql;
    std::vector<output> outputs;
};

class translator {
  public:
    translator(std::u16string_view source, jet_sql_catalog& catalog)
        : source_(source), catalog_(catalog) {}

    jet_sql_translation run(const jet_sql_select& select);

    // ---- queries (jet_sql_translator.cpp)
    query_result query(const jet_sql_select& select, scope* outer);
    core_parts core(const jet_sql_select_core& core, scope* outer,
                    const std::vector<jet_sql_order_item>* order_by);
    text core_sql(const core_parts& parts, const std::vector<jet_sql_type>* targets,
                  bool with_keys);
    text limited_sql(const core_parts& parts, const std::vector<jet_sql_type>* targets = nullptr);
    text from_item(const jet_sql_from_item& item, scope& s);
    void add_table_range(const jet_sql_from_item& item, scope& s, text& sql);
    // A saved query named in FROM reads as the query its text makes.
    void add_saved_query_range(const jet_sql_from_item& item, const text& saved_sql, scope& s,
                               text& sql);
    void add_query_range(const query_result& sub, const text& name, scope& s);
    // The run's refusal of the parameters that have no value, if any.
    void refuse_parameters() const;
    std::vector<output> select_items(const jet_sql_select_core& core, scope& s);
    void name_outputs(std::vector<output>& outputs, int& expression_number);
    std::vector<order_key> order_keys(const std::vector<jet_sql_order_item>& items, scope& s,
                                      const std::vector<output>& outputs);
    void check_grouping(const core_parts& parts, const jet_sql_select_core& core, scope& s,
                        const std::vector<typed>& having_and_order);
    text distinct_row_grouping(const core_parts& parts, const scope& s) const;

    // ---- expressions (jet_sql_translator_expressions.cpp)
    typed expr(const jet_sql_expr& e, scope& s);
    typed literal(const jet_sql_expr& e);
    typed column(const jet_sql_expr& e, scope& s);
    typed unary(const jet_sql_expr& e, scope& s);
    typed binary(const jet_sql_expr& e, scope& s);
    typed arithmetic(jet_sql_op op, const typed& a, const typed& b, const jet_sql_expr& e);
    typed logical(jet_sql_op op, const typed& a, const typed& b);
    typed compare(jet_sql_op op, const typed& a, const typed& b, const jet_sql_expr& e);
    typed between(const jet_sql_expr& e, scope& s);
    typed in_list(const jet_sql_expr& e, scope& s);
    typed in_select(const jet_sql_expr& e, scope& s);
    typed quantified(const jet_sql_expr& e, scope& s);
    typed like(const jet_sql_expr& e, scope& s);
    typed subquery(const jet_sql_expr& e, scope& s);
    // The two sides of a comparison in a form SQLite compares as Access does.
    std::pair<text, text> comparable(const typed& a, const typed& b, const jet_sql_expr& e);

    // ---- calls (jet_sql_translator_calls.cpp)
    typed call(const jet_sql_expr& e, scope& s);
    typed aggregate(const jet_sql_expr& e, std::u16string_view name, scope& s);
    typed zero_argument_function(const jet_sql_expr& e, std::u16string_view name, bool& found);
    // The type and size of a value chosen among args[first], args[first + step]...: their
    // common type, and the largest size (0, unbounded, when any is).
    static void choice_result(const std::vector<typed>& args, size_t first, size_t step,
                              typed& result);

    // ---- conversions between representations
    static text value_sql(const typed& t);
    static text condition_sql(const typed& t);
    static text number_sql(const typed& t);
    static text text_sql(const typed& t);
    static text date_sql(const typed& t);
    static text sort_sql(const typed& t);
    static text converted_sql(const typed& t, jet_sql_type target);
    static jet_sql_type unify(jet_sql_type a, jet_sql_type b);
    static std::int32_t unify_size(const typed& a, const typed& b, jet_sql_type type);

    std::u16string_view source_text(const jet_sql_expr& e) const {
        return source_.substr(e.begin, e.end - e.begin);
    }
    [[noreturn]] void type_mismatch() const;

    text new_alias() { return u"r" + number(++alias_count_); }
    static text number(std::int64_t value);

    std::u16string_view source_;
    jet_sql_catalog& catalog_;
    int alias_count_ = 0;
    std::map<const jet_sql_table_info*, std::set<int>> uses_;
    std::vector<text> unknown_names_;
    // Stand-ins for the columns that * names, so that messages can quote them.
    std::deque<jet_sql_expr> star_columns_;
    // The PARAMETERS of the statement and of the saved queries it reads.
    std::vector<text> declared_parameters_;
    // The saved queries being read, innermost last, to find a query that reads itself; and
    // the texts and trees of those read, which the nodes of the translation point into.
    std::vector<text> expanding_;
    std::deque<text> saved_texts_;
    std::vector<std::unique_ptr<jet_sql_select>> saved_trees_;
};

// Helpers shared by the translator's files.
text ascii(std::string_view value);
text quote(std::u16string_view value);
text real_literal(double value);
bool same_name(std::u16string_view a, std::u16string_view b);
bool same_ascii(std::u16string_view a, std::string_view b);
inline constexpr std::u16string_view collate_suffix = u" COLLATE jet_text";
inline constexpr std::int32_t number_text_size = 30;

// A Yes/No value, a logical result or Null: what And and Or take as truth values.
bool booleanish(const typed& t);
// A condition that is 1 for True, 0 for False, NULL for Null.
text bool01(const typed& t);
// The type of the value, logical results being Yes/No.
jet_sql_type effective(const typed& t);
text type_code(jet_sql_type type);
// The longest text of a value, -1 when unbounded.
std::int32_t text_bound(const typed& t);
// Takes in what an operand contributes: aggregates, FROM items, loose columns.
void absorb(typed& out, const typed& in);
// The type of + - * on two numbers: at least Long, Double as soon as a Single takes part.
jet_sql_type arithmetic_type(jet_sql_type a, jet_sql_type b);
text op_symbol(jet_sql_op op);
bool is_text_literal(const typed& t);
bool is_integer_literal(const typed& t);
// A GUID literal '{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}' as the 16 bytes Access stores.
bool guid_blob(std::u16string_view literal, text& blob);

}  // namespace jet_sql_detail
