#include "udb/udb_row_exception.h"

#include <utility>

udb_row_exception::udb_row_exception(std::string message)
    : tk_exception(std::move(message), level_error) {}
