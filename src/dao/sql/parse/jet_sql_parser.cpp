#include "dao/sql/parse/jet_sql_parser.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dao/sql/common/jet_sql_date.h"
#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/parse/jet_sql_lexer.h"
#include "tk/text/tk_utf.h"

namespace {

// Deeper expressions than this are refused as too complex, which also keeps the
// recursive parser and translator well inside the stack.
constexpr int max_depth = 200;

constexpr std::string_view reserved_words[] = {
    "ALL",         "AND",   "AS",     "ASC",   "BETWEEN", "BY",    "DESC",    "DISTINCT",
    "DISTINCTROW", "EQV",   "EXISTS", "FROM",  "FULL",    "GROUP", "HAVING",  "IMP",
    "IN",          "INNER", "INTO",   "IS",    "JOIN",    "LEFT",  "LIKE",    "MOD",
    "NOT",         "ON",    "OR",     "ORDER", "OUTER",   "PIVOT", "RIGHT",   "SELECT",
    "TOP",         "UNION", "WHERE",  "WITH",  "XOR",     "CROSS", "PERCENT",
};

class parser {
  public:
    explicit parser(std::u16string_view sql) : sql_(sql), tokens_(jet_sql_tokenize(sql)) {}

    std::unique_ptr<jet_sql_select> statement() {
        std::vector<std::u16string> parameters;
        if (take_word("PARAMETERS")) {
            parameters = parameter_declarations();
        }
        const jet_sql_token& first = peek();
        refuse_other_statements(first);
        if (!first.is_word("SELECT")) {
            throw jet_sql_error(jet_sql_error::invalid_statement,
                                "Invalid SQL statement; expected 'DELETE', 'INSERT', "
                                "'PROCEDURE', 'SELECT', or 'UPDATE'.");
        }
        auto select = query();
        select->parameters = std::move(parameters);
        if (peek().is_word("WITH")) {
            // WITH OWNERACCESS OPTION only concerns permissions, which a copy has not.
            next();
            if (!(peek().is_word("OWNERACCESS") && peek(1).is_word("OPTION"))) {
                statement_error();
            }
            next();
            next();
        }
        if (peek().is_word("PIVOT")) {
            unsupported_crosstab();
        }
        if (peek().is_symbol(u";")) {
            next();
        }
        if (peek().kind != jet_sql_token_kind::end) {
            throw jet_sql_error(jet_sql_error::characters_after_end,
                                "Characters found after end of SQL statement.");
        }
        return select;
    }

  private:
    // ---- tokens ------------------------------------------------------------------

    const jet_sql_token& peek(size_t ahead = 0) const {
        const size_t at = std::min(position_ + ahead, tokens_.size() - 1);
        return tokens_[at];
    }
    const jet_sql_token& next() {
        const jet_sql_token& token = tokens_[position_];
        if (position_ + 1 < tokens_.size()) {
            ++position_;
        }
        return token;
    }
    size_t last_end() const { return position_ == 0 ? 0 : tokens_[position_ - 1].end; }
    bool take_word(std::string_view keyword) {
        if (peek().is_word(keyword)) {
            next();
            return true;
        }
        return false;
    }
    bool take_symbol(std::u16string_view symbol) {
        if (peek().is_symbol(symbol)) {
            next();
            return true;
        }
        return false;
    }
    static bool is_reserved(const jet_sql_token& token) {
        for (const auto word : reserved_words) {
            if (token.is_word(word)) {
                return true;
            }
        }
        return false;
    }

    // ---- errors ------------------------------------------------------------------

    [[noreturn]] void expression_error() const {
        const size_t stop = std::max(peek().end, expression_begin_);
        throw jet_sql_error::in_expression(
            jet_sql_error::missing_operator, "Syntax error (missing operator)",
            sql_.substr(expression_begin_, stop - expression_begin_));
    }
    [[noreturn]] static void statement_error() {
        throw jet_sql_error(jet_sql_error::reserved_word,
                            "The SELECT statement includes a reserved word or an argument name "
                            "that is misspelled or missing, or the punctuation is incorrect.");
    }
    [[noreturn]] static void from_error() {
        throw jet_sql_error(jet_sql_error::from_clause, "Syntax error in FROM clause.");
    }
    [[noreturn]] static void unsupported_crosstab() {
        throw jet_sql_error(jet_sql_error::unsupported,
                            "Crosstab queries (TRANSFORM ... PIVOT) cannot be converted: "
                            "only SELECT queries can.");
    }
    static void refuse_other_statements(const jet_sql_token& first) {
        if (first.is_word("TRANSFORM")) {
            unsupported_crosstab();
        }
        if (first.is_word("PROCEDURE")) {
            throw jet_sql_error(jet_sql_error::unsupported,
                                "Query procedures (PROCEDURE) cannot be converted: only SELECT "
                                "queries can.");
        }
        for (const auto word : {"INSERT", "UPDATE", "DELETE", "CREATE", "ALTER", "DROP"}) {
            if (first.is_word(word)) {
                throw jet_sql_error(jet_sql_error::action_query,
                                    std::string("Invalid operation: '") + word +
                                        "' makes an action query; only SELECT queries can be "
                                        "converted.");
            }
        }
    }

    struct depth_guard {
        explicit depth_guard(int& depth) : depth_(depth) {
            if (++depth_ > max_depth) {
                throw jet_sql_error(jet_sql_error::too_complex, "Query is too complex.");
            }
        }
        ~depth_guard() { --depth_; }
        int& depth_;
    };

    // ---- nodes -------------------------------------------------------------------

    std::unique_ptr<jet_sql_expr> node(jet_sql_expr_kind kind, size_t begin) const {
        auto expr = std::make_unique<jet_sql_expr>();
        expr->kind = kind;
        expr->begin = begin;
        expr->end = last_end();
        return expr;
    }
    std::unique_ptr<jet_sql_expr> with_args(std::unique_ptr<jet_sql_expr> expr) const {
        int depth = 0;
        for (const auto& arg : expr->args) {
            depth = std::max(depth, arg->depth);
        }
        expr->depth = depth + 1;
        if (expr->depth > max_depth) {
            throw jet_sql_error(jet_sql_error::too_complex, "Query is too complex.");
        }
        return expr;
    }
    std::unique_ptr<jet_sql_expr> binary(jet_sql_op op, std::unique_ptr<jet_sql_expr> left,
                                         std::unique_ptr<jet_sql_expr> right) const {
        auto expr = node(jet_sql_expr_kind::binary, left->begin);
        expr->op = op;
        expr->args.push_back(std::move(left));
        expr->args.push_back(std::move(right));
        return with_args(std::move(expr));
    }

    // ---- queries -----------------------------------------------------------------

    // PARAMETERS [Start Date] DateTime, Region Text ( 255 ); before the statement. A name
    // may be a path such as [Forms]![Orders]![ID]; its type is one word, a text's with a
    // size.
    std::vector<std::u16string> parameter_declarations() {
        std::vector<std::u16string> names;
        for (;;) {
            const jet_sql_token& first = next();
            if (first.kind != jet_sql_token_kind::name && first.kind != jet_sql_token_kind::word) {
                parameters_error();
            }
            std::u16string name = first.text;
            while ((peek().is_symbol(u"!") || peek().is_symbol(u".")) &&
                   (peek(1).kind == jet_sql_token_kind::name ||
                    peek(1).kind == jet_sql_token_kind::word)) {
                name += next().text;
                name += next().text;
            }
            if (peek().kind != jet_sql_token_kind::word) {
                parameters_error();
            }
            next();  // the type
            if (take_symbol(u"(")) {
                if (next().kind != jet_sql_token_kind::number || !take_symbol(u")")) {
                    parameters_error();
                }
            }
            names.push_back(std::move(name));
            if (take_symbol(u";")) {
                return names;
            }
            if (!take_symbol(u",")) {
                parameters_error();
            }
        }
    }
    [[noreturn]] static void parameters_error() {
        throw jet_sql_error(jet_sql_error::parameters_clause, "Syntax error in PARAMETER clause.");
    }

    std::unique_ptr<jet_sql_select> query() {
        depth_guard guard(depth_);
        auto select = std::make_unique<jet_sql_select>();
        select->cores.push_back(core());
        while (take_word("UNION")) {
            select->union_all.push_back(take_word("ALL"));
            if (!peek().is_word("SELECT")) {
                statement_error();
            }
            select->cores.push_back(core());
        }
        if (peek().is_word("ORDER")) {
            next();
            if (!take_word("BY")) {
                throw jet_sql_error(jet_sql_error::order_by_clause,
                                    "Syntax error in ORDER BY clause.");
            }
            do {
                jet_sql_order_item item;
                item.expr = expression_item();
                if (take_word("DESC")) {
                    item.descending = true;
                } else {
                    take_word("ASC");
                }
                select->order_by.push_back(std::move(item));
            } while (take_symbol(u","));
        }
        return select;
    }

    jet_sql_select_core core() {
        jet_sql_select_core core;
        core.begin = peek().begin;
        next();  // SELECT
        if (take_word("DISTINCTROW")) {
            core.quantifier = jet_sql_select_core::distinct_row;
        } else if (take_word("DISTINCT")) {
            core.quantifier = jet_sql_select_core::distinct;
        } else {
            take_word("ALL");
        }
        if (take_word("TOP")) {
            const jet_sql_token& count = next();
            if (count.kind != jet_sql_token_kind::number) {
                statement_error();
            }
            core.has_top = true;
            core.top = std::strtod(tk_utf16_to_utf8(count.text).c_str(), nullptr);
            core.top_percent = take_word("PERCENT");
            const bool whole = core.top == std::floor(core.top);
            if (!(core.top > 0) || (!core.top_percent && !whole) ||
                (core.top_percent && core.top > 100)) {
                statement_error();
            }
        }
        if (peek().is_word("FROM") || peek().kind == jet_sql_token_kind::end) {
            statement_error();  // no field to select: Access names the statement, not an expression
        }
        do {
            core.items.push_back(select_item());
        } while (take_symbol(u","));
        if (peek().is_word("INTO")) {
            throw jet_sql_error(jet_sql_error::action_query,
                                "Invalid operation: 'SELECT ... INTO' makes an action query; only "
                                "SELECT queries can be converted.");
        }
        if (take_word("FROM")) {
            do {
                core.from.push_back(from_item());
            } while (take_symbol(u","));
            if (peek().is_word("IN")) {
                throw jet_sql_error(jet_sql_error::unsupported,
                                    "Tables of another database (FROM ... IN) cannot be read: "
                                    "only the tables of the database being converted can.");
            }
        }
        if (take_word("WHERE")) {
            core.where = expression_item();
        }
        if (peek().is_word("GROUP")) {
            next();
            if (!take_word("BY")) {
                statement_error();
            }
            do {
                core.group_by.push_back(expression_item());
            } while (take_symbol(u","));
        }
        if (take_word("HAVING")) {
            core.having = expression_item();
        }
        return core;
    }

    jet_sql_select_item select_item() {
        jet_sql_select_item item;
        item.begin = peek().begin;
        if (take_symbol(u"*")) {
            item.kind = jet_sql_select_item::all_columns;
            item.end = last_end();
            return item;
        }
        const jet_sql_token& first = peek();
        if ((first.kind == jet_sql_token_kind::word || first.kind == jet_sql_token_kind::name) &&
            (peek(1).is_symbol(u".") || peek(1).is_symbol(u"!")) && peek(2).is_symbol(u"*")) {
            item.kind = jet_sql_select_item::all_columns;
            item.qualifier = first.text;
            next();
            next();
            next();
            item.end = last_end();
            return item;
        }
        item.expr = expression_item();
        if (take_word("AS")) {
            item.alias = alias_name();
            item.has_alias = true;
        }
        item.end = last_end();
        return item;
    }

    std::u16string alias_name() {
        const jet_sql_token& token = peek();
        if (token.kind == jet_sql_token_kind::name ||
            (token.kind == jet_sql_token_kind::word && !is_reserved(token))) {
            next();
            return token.text;
        }
        statement_error();
    }

    std::unique_ptr<jet_sql_from_item> from_item() {
        depth_guard guard(depth_);
        auto left = join_operand();
        for (;;) {
            jet_sql_from_item::join_t type;
            if (take_word("INNER")) {
                type = jet_sql_from_item::inner_join;
            } else if (take_word("LEFT")) {
                type = jet_sql_from_item::left_join;
                take_word("OUTER");
            } else if (take_word("RIGHT")) {
                type = jet_sql_from_item::right_join;
                take_word("OUTER");
            } else {
                break;
            }
            if (!take_word("JOIN")) {
                from_error();
            }
            auto join = std::make_unique<jet_sql_from_item>();
            join->kind = jet_sql_from_item::join;
            join->join_type = type;
            join->begin = left->begin;
            join->left = std::move(left);
            join->right = join_operand();
            if (!take_word("ON")) {
                from_error();
            }
            join->on = expression_item();
            join->end = last_end();
            left = std::move(join);
        }
        if (peek().is_word("JOIN") || peek().is_word("CROSS") || peek().is_word("FULL")) {
            from_error();
        }
        return left;
    }

    std::unique_ptr<jet_sql_from_item> join_operand() {
        auto item = std::make_unique<jet_sql_from_item>();
        item->begin = peek().begin;
        if (take_symbol(u"(")) {
            if (peek().is_word("SELECT")) {
                item->kind = jet_sql_from_item::derived;
                item->select = query();
                if (!take_symbol(u")")) {
                    from_error();
                }
                item->alias = table_alias();
            } else {
                item = from_item();
                if (!take_symbol(u")")) {
                    from_error();
                }
            }
            item->end = last_end();
            return item;
        }
        const jet_sql_token& name = peek();
        if (name.kind == jet_sql_token_kind::name ||
            (name.kind == jet_sql_token_kind::word && !is_reserved(name))) {
            next();
            item->kind = jet_sql_from_item::table;
            item->name = name.text;
            item->alias = table_alias();
            item->end = last_end();
            return item;
        }
        from_error();
    }

    std::u16string table_alias() {
        if (take_word("AS")) {
            const jet_sql_token& token = peek();
            if (token.kind == jet_sql_token_kind::name ||
                (token.kind == jet_sql_token_kind::word && !is_reserved(token))) {
                next();
                return token.text;
            }
            from_error();
        }
        const jet_sql_token& token = peek();
        if (token.kind == jet_sql_token_kind::name ||
            (token.kind == jet_sql_token_kind::word && !is_reserved(token))) {
            next();
            return token.text;
        }
        return {};
    }

    // ---- expressions -------------------------------------------------------------

    // An expression that stands alone in a clause: messages quote it from its start.
    std::unique_ptr<jet_sql_expr> expression_item() {
        const size_t saved = expression_begin_;
        expression_begin_ = peek().begin;
        auto expr = expression();
        // Two operands with nothing between them: "a b" lacks its operator.
        const jet_sql_token& after = peek();
        const bool operand =
            after.kind == jet_sql_token_kind::name || after.kind == jet_sql_token_kind::text ||
            after.kind == jet_sql_token_kind::number || after.kind == jet_sql_token_kind::date ||
            (after.kind == jet_sql_token_kind::word && !is_reserved(after) &&
             !after.is_word("PIVOT") && !after.is_word("ANY") && !after.is_word("SOME")) ||
            after.is_symbol(u"(");
        if (operand) {
            expression_error();
        }
        expression_begin_ = saved;
        return expr;
    }

    std::unique_ptr<jet_sql_expr> expression() {
        depth_guard guard(depth_);
        return implication();
    }

    template <typename Next>
    std::unique_ptr<jet_sql_expr> left_chain(Next next_level, std::string_view keyword,
                                             jet_sql_op op) {
        auto left = (this->*next_level)();
        while (take_word(keyword)) {
            left = binary(op, std::move(left), (this->*next_level)());
        }
        return left;
    }

    std::unique_ptr<jet_sql_expr> implication() {
        return left_chain(&parser::equivalence, "IMP", jet_sql_op::logical_imp);
    }
    std::unique_ptr<jet_sql_expr> equivalence() {
        return left_chain(&parser::exclusive_or, "EQV", jet_sql_op::logical_eqv);
    }
    std::unique_ptr<jet_sql_expr> exclusive_or() {
        return left_chain(&parser::disjunction, "XOR", jet_sql_op::logical_xor);
    }
    std::unique_ptr<jet_sql_expr> disjunction() {
        return left_chain(&parser::conjunction, "OR", jet_sql_op::logical_or);
    }
    std::unique_ptr<jet_sql_expr> conjunction() {
        return left_chain(&parser::negation, "AND", jet_sql_op::logical_and);
    }

    std::unique_ptr<jet_sql_expr> negation() {
        if (peek().is_word("NOT")) {
            depth_guard guard(depth_);
            const size_t begin = next().begin;
            auto operand = negation();
            auto expr = node(jet_sql_expr_kind::unary, begin);
            expr->op = jet_sql_op::logical_not;
            expr->args.push_back(std::move(operand));
            return with_args(std::move(expr));
        }
        return comparison();
    }

    std::unique_ptr<jet_sql_expr> comparison() {
        auto left = concatenation();
        for (;;) {
            const jet_sql_token& token = peek();
            static const std::pair<std::u16string_view, jet_sql_op> operators[] = {
                {u"=", jet_sql_op::equal},   {u"<>", jet_sql_op::not_equal},
                {u"<", jet_sql_op::less},    {u"<=", jet_sql_op::less_equal},
                {u">", jet_sql_op::greater}, {u">=", jet_sql_op::greater_equal},
            };
            bool compared = false;
            for (const auto& [symbol, op] : operators) {
                if (token.is_symbol(symbol)) {
                    next();
                    if ((peek().is_word("ANY") || peek().is_word("SOME") ||
                         peek().is_word("ALL")) &&
                        peek(1).is_symbol(u"(") && peek(2).is_word("SELECT")) {
                        const bool all = peek().is_word("ALL");
                        next();
                        next();
                        auto expr = node(jet_sql_expr_kind::quantified, left->begin);
                        expr->op = op;
                        expr->name = all ? u"ALL" : u"ANY";
                        expr->select = query();
                        if (!take_symbol(u")")) {
                            expression_error();
                        }
                        expr->end = last_end();
                        expr->args.push_back(std::move(left));
                        left = with_args(std::move(expr));
                    } else {
                        left = binary(op, std::move(left), concatenation());
                    }
                    compared = true;
                    break;
                }
            }
            if (compared) {
                continue;
            }
            bool negated = false;
            if (token.is_word("NOT") &&
                (peek(1).is_word("LIKE") || peek(1).is_word("BETWEEN") || peek(1).is_word("IN"))) {
                next();
                negated = true;
            }
            if (take_word("LIKE")) {
                auto expr = node(jet_sql_expr_kind::like, left->begin);
                expr->negated = negated;
                expr->args.push_back(std::move(left));
                expr->args.push_back(concatenation());
                expr->end = last_end();
                left = with_args(std::move(expr));
            } else if (take_word("BETWEEN")) {
                auto expr = node(jet_sql_expr_kind::between, left->begin);
                expr->negated = negated;
                expr->args.push_back(std::move(left));
                expr->args.push_back(concatenation());
                if (!take_word("AND")) {
                    expression_error();
                }
                expr->args.push_back(concatenation());
                expr->end = last_end();
                left = with_args(std::move(expr));
            } else if (take_word("IN")) {
                if (!take_symbol(u"(")) {
                    expression_error();
                }
                if (peek().is_word("SELECT")) {
                    auto expr = node(jet_sql_expr_kind::in_select, left->begin);
                    expr->negated = negated;
                    expr->select = query();
                    expr->args.push_back(std::move(left));
                    if (!take_symbol(u")")) {
                        expression_error();
                    }
                    expr->end = last_end();
                    left = with_args(std::move(expr));
                } else {
                    auto expr = node(jet_sql_expr_kind::in_list, left->begin);
                    expr->negated = negated;
                    expr->args.push_back(std::move(left));
                    do {
                        expr->args.push_back(expression());
                    } while (take_symbol(u","));
                    if (!take_symbol(u")")) {
                        expression_error();
                    }
                    expr->end = last_end();
                    left = with_args(std::move(expr));
                }
            } else if (!negated && token.is_word("IS")) {
                next();
                auto expr = node(jet_sql_expr_kind::is_null, left->begin);
                expr->negated = take_word("NOT");
                if (!take_word("NULL")) {
                    expression_error();
                }
                expr->end = last_end();
                expr->args.push_back(std::move(left));
                left = with_args(std::move(expr));
            } else {
                if (negated) {
                    expression_error();
                }
                break;
            }
        }
        return left;
    }

    std::unique_ptr<jet_sql_expr> concatenation() {
        auto left = additive();
        while (take_symbol(u"&")) {
            left = binary(jet_sql_op::concat, std::move(left), additive());
        }
        return left;
    }

    std::unique_ptr<jet_sql_expr> additive() {
        auto left = modulo();
        for (;;) {
            if (take_symbol(u"+")) {
                left = binary(jet_sql_op::add, std::move(left), modulo());
            } else if (take_symbol(u"-")) {
                left = binary(jet_sql_op::subtract, std::move(left), modulo());
            } else {
                return left;
            }
        }
    }

    std::unique_ptr<jet_sql_expr> modulo() {
        auto left = integer_division();
        while (take_word("MOD")) {
            left = binary(jet_sql_op::modulo, std::move(left), integer_division());
        }
        return left;
    }

    std::unique_ptr<jet_sql_expr> integer_division() {
        auto left = multiplicative();
        while (take_symbol(u"\\")) {
            left = binary(jet_sql_op::int_divide, std::move(left), multiplicative());
        }
        return left;
    }

    std::unique_ptr<jet_sql_expr> multiplicative() {
        auto left = unary();
        for (;;) {
            if (take_symbol(u"*")) {
                left = binary(jet_sql_op::multiply, std::move(left), unary());
            } else if (take_symbol(u"/")) {
                left = binary(jet_sql_op::divide, std::move(left), unary());
            } else {
                return left;
            }
        }
    }

    std::unique_ptr<jet_sql_expr> unary() {
        // Not may stand for an operand, as in 1 - Not x; it still takes in all that follows
        // up to the next And or Or, as it binds less tightly than the comparisons.
        if (peek().is_word("NOT")) {
            return negation();
        }
        if (peek().is_symbol(u"-") || peek().is_symbol(u"+")) {
            depth_guard guard(depth_);
            const jet_sql_token& sign = next();
            const bool minus = sign.text == u"-";
            const size_t begin = sign.begin;
            auto operand = unary();
            auto expr = node(jet_sql_expr_kind::unary, begin);
            expr->op = minus ? jet_sql_op::negate : jet_sql_op::plus;
            expr->args.push_back(std::move(operand));
            return with_args(std::move(expr));
        }
        return power();
    }

    std::unique_ptr<jet_sql_expr> power() {
        auto left = primary();
        while (take_symbol(u"^")) {
            left = binary(jet_sql_op::power, std::move(left), exponent());
        }
        return left;
    }

    // The right side of ^ may carry its own sign: 2^-1.
    std::unique_ptr<jet_sql_expr> exponent() {
        if (peek().is_symbol(u"-") || peek().is_symbol(u"+")) {
            depth_guard guard(depth_);
            const jet_sql_token& sign = next();
            const bool minus = sign.text == u"-";
            const size_t begin = sign.begin;
            auto operand = exponent();
            auto expr = node(jet_sql_expr_kind::unary, begin);
            expr->op = minus ? jet_sql_op::negate : jet_sql_op::plus;
            expr->args.push_back(std::move(operand));
            return with_args(std::move(expr));
        }
        return primary();
    }

    std::unique_ptr<jet_sql_expr> number_literal(const jet_sql_token& token) {
        const std::string ascii = tk_utf16_to_utf8(token.text);
        const bool is_real = ascii.find_first_of(".eE") != std::string::npos;
        if (!is_real) {
            errno = 0;
            char* end = nullptr;
            const long long value = std::strtoll(ascii.c_str(), &end, 10);
            if (errno == 0) {
                auto expr = node(jet_sql_expr_kind::integer_literal, token.begin);
                expr->integer = value;
                return expr;
            }
        }
        const double value = std::strtod(ascii.c_str(), nullptr);
        if (!std::isfinite(value)) {
            throw jet_sql_error(jet_sql_error::overflow, "Overflow");
        }
        auto expr = node(jet_sql_expr_kind::real_literal, token.begin);
        expr->real = value;
        return expr;
    }

    std::unique_ptr<jet_sql_expr> primary() {
        const jet_sql_token& token = peek();
        const size_t begin = token.begin;
        switch (token.kind) {
            case jet_sql_token_kind::number:
                next();
                if (peek().kind == jet_sql_token_kind::word && peek().begin == token.end) {
                    expression_error();
                }
                return number_literal(token);
            case jet_sql_token_kind::text: {
                next();
                auto expr = node(jet_sql_expr_kind::text_literal, begin);
                expr->text = token.text;
                return expr;
            }
            case jet_sql_token_kind::date: {
                next();
                const auto date = jet_sql_parse_date(token.text);
                if (!date || !jet_sql_date_in_range(*date)) {
                    throw jet_sql_error::in_expression(jet_sql_error::missing_operator,
                                                       "Syntax error in date",
                                                       sql_.substr(begin, token.end - begin));
                }
                auto expr = node(jet_sql_expr_kind::date_literal, begin);
                expr->real = *date;
                expr->text = token.text;
                return expr;
            }
            case jet_sql_token_kind::symbol:
                if (token.is_symbol(u"(")) {
                    next();
                    depth_guard guard(depth_);
                    if (peek().is_word("SELECT")) {
                        auto expr = node(jet_sql_expr_kind::subquery, begin);
                        expr->select = query();
                        if (!take_symbol(u")")) {
                            expression_error();
                        }
                        expr->end = last_end();
                        return expr;
                    }
                    auto inner = expression();
                    if (!take_symbol(u")")) {
                        expression_error();
                    }
                    inner->parenthesized = true;
                    inner->begin = begin;
                    inner->end = last_end();
                    return inner;
                }
                expression_error();
            case jet_sql_token_kind::word:
                if (token.is_word("TRUE") || token.is_word("YES") || token.is_word("ON") ||
                    token.is_word("FALSE") || token.is_word("NO") || token.is_word("OFF")) {
                    next();
                    auto expr = node(jet_sql_expr_kind::boolean_literal, begin);
                    expr->integer =
                        (token.is_word("TRUE") || token.is_word("YES") || token.is_word("ON")) ? -1
                                                                                               : 0;
                    return expr;
                }
                if (token.is_word("NULL")) {
                    next();
                    return node(jet_sql_expr_kind::null_literal, begin);
                }
                if (token.is_word("EXISTS")) {
                    next();
                    if (!take_symbol(u"(") || !peek().is_word("SELECT")) {
                        expression_error();
                    }
                    auto expr = node(jet_sql_expr_kind::exists, begin);
                    expr->select = query();
                    if (!take_symbol(u")")) {
                        expression_error();
                    }
                    expr->end = last_end();
                    return expr;
                }
                // Left, Right and Asc are also keywords; before "(" they are functions.
                if (is_reserved(token) &&
                    !((token.is_word("LEFT") || token.is_word("RIGHT") || token.is_word("ASC")) &&
                      peek(1).is_symbol(u"("))) {
                    expression_error();
                }
                return name_or_call();
            case jet_sql_token_kind::name:
                return name_or_call();
            case jet_sql_token_kind::end:
                expression_error();
        }
        expression_error();
    }

    std::unique_ptr<jet_sql_expr> name_or_call() {
        const jet_sql_token& first = next();
        const size_t begin = first.begin;
        if (first.kind == jet_sql_token_kind::word && peek().is_symbol(u"(")) {
            next();
            auto expr = node(jet_sql_expr_kind::call, begin);
            expr->name = first.text;
            if (!take_symbol(u")")) {
                do {
                    if (peek().is_symbol(u"*") && peek(1).is_symbol(u")")) {
                        const size_t star = next().begin;
                        expr->args.push_back(node(jet_sql_expr_kind::star, star));
                    } else {
                        expr->args.push_back(expression());
                    }
                } while (take_symbol(u","));
                if (!take_symbol(u")")) {
                    expression_error();
                }
            }
            expr->end = last_end();
            return with_args(std::move(expr));
        }
        auto expr = node(jet_sql_expr_kind::column, begin);
        expr->name = first.text;
        // Table.Field, or a longer path such as Forms!Orders!ID, which names no column of
        // the query and so is a parameter.
        while ((peek().is_symbol(u".") || peek().is_symbol(u"!")) &&
               (peek(1).kind == jet_sql_token_kind::word ||
                peek(1).kind == jet_sql_token_kind::name)) {
            const std::u16string separator = next().text;
            if (!expr->qualifier.empty()) {
                expr->qualifier += separator;
            }
            expr->qualifier += expr->name;
            expr->name = next().text;
            expr->end = last_end();
        }
        return expr;
    }

    std::u16string_view sql_;
    std::vector<jet_sql_token> tokens_;
    size_t position_ = 0;
    size_t expression_begin_ = 0;
    int depth_ = 0;
};

}  // namespace

std::unique_ptr<jet_sql_select> jet_sql_parse(std::u16string_view sql) {
    if (sql.size() > jet_sql_max_text_length) {
        throw jet_sql_error(jet_sql_error::too_complex, "Query is too complex.");
    }
    parser p(sql);
    return p.statement();
}

std::u16string_view jet_sql_statement_body(std::u16string_view sql) {
    std::vector<jet_sql_token> tokens;
    try {
        tokens = jet_sql_tokenize(sql);
    } catch (const jet_sql_error&) {
        return sql;
    }
    size_t last = tokens.size() - 1;  // the end token
    if (last > 0 && tokens[last - 1].is_symbol(u";")) {
        --last;
    }
    if (last >= 3 && tokens[last - 3].is_word("WITH") && tokens[last - 2].is_word("OWNERACCESS") &&
        tokens[last - 1].is_word("OPTION")) {
        last -= 3;
    }
    return last == 0 ? sql.substr(0, 0) : sql.substr(0, tokens[last - 1].end);
}
