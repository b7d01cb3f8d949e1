#include "db2/db2_exception.h"

#include <utility>

#include "tk/tk_trace_log.h"

db2_exception::db2_exception(std::string message) : udb_row_exception(std::move(message)) {
    TK_TRACE(2, "db2_exception::ctor");
}
