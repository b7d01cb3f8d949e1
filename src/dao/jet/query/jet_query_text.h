#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The SQL text of a query the database keeps. Access stores a saved query not as its text
// but as rows of MSysQueries, one row per part (its type, each table, column, join,
// criterion, grouping and sort key), all with the query object's id; its SQL view is
// rebuilt from them.

// One row of MSysQueries.
struct jet_query_row {
    std::uint8_t attribute = 0;  // which part the row describes (below)
    std::u16string expression;
    std::int16_t flag = 0;
    bool has_flag = false;
    std::u16string name1;
    std::u16string name2;
};

// What the Attribute column says a row describes.
namespace jet_query_attribute {
inline constexpr std::uint8_t type = 1;       // flag: the query's kind
inline constexpr std::uint8_t parameter = 2;  // name1: the name, flag: its data type
inline constexpr std::uint8_t flags = 3;      // flag: DISTINCT, TOP...; name1: TOP's count
inline constexpr std::uint8_t remote_db = 4;  // name1: another database's path
inline constexpr std::uint8_t table = 5;      // name1: a table or query, name2: its alias
inline constexpr std::uint8_t column = 6;     // expression, name1: its alias
inline constexpr std::uint8_t join = 7;       // name1 and name2 joined on expression
inline constexpr std::uint8_t where = 8;      // expression
inline constexpr std::uint8_t group_by = 9;   // expression
inline constexpr std::uint8_t having = 10;    // expression
inline constexpr std::uint8_t order_by = 11;  // expression, name1 "D" when descending
}  // namespace jet_query_attribute

enum class jet_query_kind : std::uint8_t {
    select,
    union_query,
    crosstab,
    make_table,
    append,
    update,
    delete_rows,
    data_definition,
    pass_through,
    unknown,
};

// The kind of a saved query: the catalog's flags tell it, and its type row where the
// flags say a plain select (Access keeps the two in step, but not always).
jet_query_kind jet_query_kind_of(std::uint32_t object_flags,
                                 const std::vector<jet_query_row>& rows);

// The text of a SELECT or UNION query, on one line as a profile can hold it, closed with
// ";" as Access's SQL view shows it: PARAMETERS, SELECT with DISTINCT, DISTINCTROW or TOP,
// the columns with their aliases, FROM with the joins nested as Access nests them, WHERE,
// GROUP BY, HAVING, ORDER BY, WITH OWNERACCESS OPTION. For a UNION query, its parts as
// they are stored. Empty for the other kinds, whose text is never run.
std::u16string jet_query_sql(jet_query_kind kind, const std::vector<jet_query_row>& rows);

// The names of the query's PARAMETERS declaration, in order.
std::vector<std::u16string> jet_query_parameters(const std::vector<jet_query_row>& rows);
