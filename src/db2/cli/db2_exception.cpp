#include "db2/cli/db2_exception.h"

#include <utility>

#include "tk/tk_trace_log.h"

db2_exception::db2_exception(std::string message, std::string sqlstate)
    : udb_row_exception(std::move(message)), sqlstate_(std::move(sqlstate)) {
    TK_TRACE(2, "db2_exception::ctor");
}

bool db2_exception::about_row_values() const noexcept {
    return sqlstate_.empty() || sqlstate_.starts_with("22") || sqlstate_.starts_with("23");
}
