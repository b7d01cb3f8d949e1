#include "dao/sql/common/jet_sql_error.h"

#include "tk/text/tk_utf.h"
#include "tk/tk_trace_log.h"

jet_sql_error::jet_sql_error(std::int32_t number, std::string message)
    : tk_exception(std::move(message), category + number, level_error), number_(number) {
    TK_TRACE(2, "jet_sql_error(%d): %s", number_, message_.c_str());
}

jet_sql_error jet_sql_error::in_expression(std::int32_t number, std::string_view what,
                                           std::u16string_view expression) {
    std::string message(what);
    message += " in query expression '";
    message += tk_utf16_to_utf8(expression);
    message += "'.";
    return jet_sql_error(number, std::move(message));
}
