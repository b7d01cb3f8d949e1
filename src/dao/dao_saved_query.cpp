#include "dao/dao_saved_query.h"

#include "dao/jet/jet_database.h"
#include "dao/sql/common/jet_sql_error.h"
#include "tk/text/tk_utf.h"

namespace {

[[noreturn]] void refuse_action(const jet_querydef& query, const char* what) {
    throw jet_sql_error(jet_sql_error::action_query,
                        "Invalid operation: '" + tk_utf16_to_utf8(query.name) + "' is " + what +
                            ", an action query; only SELECT queries can be converted.");
}

[[noreturn]] void refuse(const jet_querydef& query, const char* what) {
    throw jet_sql_error(jet_sql_error::unsupported, "'" + tk_utf16_to_utf8(query.name) + "' is " +
                                                        what +
                                                        " and cannot be converted: only SELECT "
                                                        "queries can.");
}

}  // namespace

bool dao_saved_query_listed(const jet_querydef& query) {
    const bool selects =
        query.kind == jet_query_kind::select || query.kind == jet_query_kind::union_query;
    return selects && query.parameters.empty() && !query.sql.empty() &&
           query.name.rfind(u'~', 0) != 0;
}

std::string dao_saved_query_kind(const jet_querydef& query) {
    if (!query.unreadable.empty()) {
        return "query whose definition cannot be read";
    }
    switch (query.kind) {
        case jet_query_kind::select:
            return query.parameters.empty() ? "select query" : "select query with parameters";
        case jet_query_kind::union_query:
            return "union query";
        case jet_query_kind::crosstab:
            return "crosstab query";
        case jet_query_kind::make_table:
            return "make-table query";
        case jet_query_kind::append:
            return "append query";
        case jet_query_kind::update:
            return "update query";
        case jet_query_kind::delete_rows:
            return "delete query";
        case jet_query_kind::data_definition:
            return "data-definition query";
        case jet_query_kind::pass_through:
            return "pass-through query";
        case jet_query_kind::unknown:
            break;
    }
    return "query of a kind Access does not describe";
}

const std::u16string& dao_saved_query_text(const jet_querydef& query) {
    if (!query.unreadable.empty()) {
        throw jet_sql_error(jet_error_number::cannot_open_corrupt,
                            "'" + tk_utf16_to_utf8(query.name) +
                                "' cannot be converted: its definition cannot be read. " +
                                query.unreadable);
    }
    switch (query.kind) {
        case jet_query_kind::select:
        case jet_query_kind::union_query:
            if (query.sql.empty()) {
                refuse(query, "a query whose definition cannot be read");
            }
            return query.sql;
        case jet_query_kind::make_table:
            refuse_action(query, "a make-table query");
        case jet_query_kind::append:
            refuse_action(query, "an append query");
        case jet_query_kind::update:
            refuse_action(query, "an update query");
        case jet_query_kind::delete_rows:
            refuse_action(query, "a delete query");
        case jet_query_kind::data_definition:
            refuse_action(query, "a data-definition query");
        case jet_query_kind::crosstab:
            refuse(query, "a crosstab query (TRANSFORM ... PIVOT)");
        case jet_query_kind::pass_through:
            refuse(query, "a pass-through query, run by another database server,");
        case jet_query_kind::unknown:
            break;
    }
    refuse(query, "a query of a kind Access does not describe");
}
