#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tk/tk_exception.h"

// A query that cannot be translated or that fails while it runs. The number is the one
// Access gives for the same failure, so that the Access side can report it as its own
// error; the code carries it in the Access-engine category (high 16 bits 1).
class jet_sql_error : public tk_exception {
  public:
    // Access's numbers for the failures a query can meet.
    enum number_t : std::int32_t {
        invalid_procedure_call = 5,
        overflow = 6,
        division_by_zero = 11,
        type_mismatch = 13,
        invalid_pattern = 93,
        invalid_use_of_null = 94,
        too_few_parameters = 3061,
        circular_reference = 3103,
        parameters_clause = 3139,
        table_not_found = 3078,
        ambiguous_field = 3079,
        missing_operator = 3075,
        undefined_function = 3085,
        order_by_conflicts_with_distinct = 3093,
        aggregate_in_expression = 3095,
        aggregate_in_where = 3096,
        group_on_star = 3120,
        not_in_aggregate = 3122,
        invalid_bracketing = 3126,
        invalid_statement = 3129,
        from_clause = 3131,
        order_by_clause = 3138,
        reserved_word = 3141,
        characters_after_end = 3142,
        action_query = 3219,
        unsupported = 3251,
        subquery_fields = 3306,
        union_column_count = 3307,
        too_complex = 3360,
        criteria_type_mismatch = 3464,
    };
    static constexpr std::int32_t category = 0x10000;

    jet_sql_error(std::int32_t number, std::string message);

    std::int32_t number() const noexcept { return number_; }

    // "Syntax error (missing operator) in query expression '...'." and its kin.
    static jet_sql_error in_expression(std::int32_t number, std::string_view what,
                                       std::u16string_view expression);

  private:
    std::int32_t number_;
};
