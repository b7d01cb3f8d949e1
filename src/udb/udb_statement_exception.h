#pragma once

#include <string>

#include "tk/tk_exception.h"

// A failure of a statement on the destination that is not about the values of one row: the
// storage is full, the table is gone, a lock was not granted, the connection was lost. No
// later row of the same table can be expected to land, so the driver ends that table at
// once with one error, and ends the run too when the destination's connection no longer
// works. Deliberately not a udb_row_exception: no catcher of refused rows may take it for
// one.
class udb_statement_exception : public tk_exception {
  public:
    explicit udb_statement_exception(std::string message);
};
