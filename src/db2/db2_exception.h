#pragma once

#include <string>

#include "udb/udb_row_exception.h"

// A failed DB2 call, or a value or row DB2 cannot take. An ordinary error: the error policy
// skips the record or table it belongs to.
class db2_exception : public udb_row_exception {
  public:
    explicit db2_exception(std::string message);
};
