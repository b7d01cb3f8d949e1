#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The parsed form of an Access SELECT: expressions, FROM items and selects. Every node
// keeps the span of the SQL text it came from, for messages that quote it.

struct jet_sql_select;

enum class jet_sql_op : unsigned char {
    // arithmetic and text
    add,
    subtract,
    multiply,
    divide,
    int_divide,
    modulo,
    power,
    concat,
    negate,
    plus,
    // comparison
    equal,
    not_equal,
    less,
    less_equal,
    greater,
    greater_equal,
    // logic
    logical_not,
    logical_and,
    logical_or,
    logical_xor,
    logical_eqv,
    logical_imp,
};

enum class jet_sql_expr_kind : unsigned char {
    null_literal,
    integer_literal,  // integer
    real_literal,     // real
    text_literal,     // text
    date_literal,     // real: the date number; text: the literal as written
    boolean_literal,  // integer: -1 or 0
    column,           // qualifier (may be empty) and name
    star,             // only as Count(*)
    unary,            // op, args[0]
    binary,           // op, args[0], args[1]
    is_null,          // args[0]; negated for Is Not Null
    between,          // args[0] Between args[1] And args[2]; negated
    in_list,          // args[0] In (args[1..]); negated
    in_select,        // args[0] In (select); negated
    exists,           // Exists (select)
    like,             // args[0] Like args[1]; negated
    call,             // name(args)
    subquery,         // (select) as a value
    quantified,       // args[0] op Any|All (select): name holds "ANY" or "ALL"
};

struct jet_sql_expr {
    jet_sql_expr_kind kind = jet_sql_expr_kind::null_literal;
    jet_sql_op op = jet_sql_op::add;
    bool negated = false;
    bool parenthesized = false;
    std::int64_t integer = 0;
    double real = 0;
    std::u16string text;
    std::u16string qualifier;
    std::u16string name;
    std::vector<std::unique_ptr<jet_sql_expr>> args;
    std::unique_ptr<jet_sql_select> select;
    int depth = 1;  // the longest chain of nested nodes below and including this one
    size_t begin = 0;
    size_t end = 0;
};

struct jet_sql_from_item {
    enum kind_t : unsigned char { table, derived, join } kind = table;
    enum join_t : unsigned char { inner_join, left_join, right_join } join_type = inner_join;
    std::u16string name;                             // table
    std::u16string alias;                            // table and derived
    std::unique_ptr<jet_sql_select> select;          // derived
    std::unique_ptr<jet_sql_from_item> left, right;  // join
    std::unique_ptr<jet_sql_expr> on;                // join
    size_t begin = 0;
    size_t end = 0;
};

struct jet_sql_select_item {
    enum kind_t : unsigned char { expression, all_columns } kind = expression;
    std::unique_ptr<jet_sql_expr> expr;  // expression
    std::u16string qualifier;            // all_columns: Table.* (empty for *)
    std::u16string alias;
    bool has_alias = false;
    size_t begin = 0;
    size_t end = 0;
};

struct jet_sql_order_item {
    std::unique_ptr<jet_sql_expr> expr;
    bool descending = false;
};

// One SELECT ... [FROM ...] [WHERE ...] [GROUP BY ...] [HAVING ...].
struct jet_sql_select_core {
    enum quantifier_t : unsigned char { all, distinct, distinct_row } quantifier = all;
    bool has_top = false;
    bool top_percent = false;
    double top = 0;
    std::vector<jet_sql_select_item> items;
    std::vector<std::unique_ptr<jet_sql_from_item>> from;
    std::unique_ptr<jet_sql_expr> where;
    std::vector<std::unique_ptr<jet_sql_expr>> group_by;
    std::unique_ptr<jet_sql_expr> having;
    size_t begin = 0;
};

// A SELECT or a UNION of them, with the ORDER BY that sorts the whole.
struct jet_sql_select {
    std::vector<std::u16string> parameters;  // a PARAMETERS declaration's names, statement only
    std::vector<jet_sql_select_core> cores;
    std::vector<bool> union_all;  // between cores[i] and cores[i + 1]
    std::vector<jet_sql_order_item> order_by;
};
