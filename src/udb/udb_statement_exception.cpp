#include "udb/udb_statement_exception.h"

#include <utility>

udb_statement_exception::udb_statement_exception(std::string message)
    : tk_exception(std::move(message), level_error) {}
