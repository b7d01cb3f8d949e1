#pragma once

#include <string>

#include "tk/tk_exception.h"

// An error that belongs to one row of a destination table: a value the column cannot take,
// a row the database refused (a duplicate key, NULL into NOT NULL). The driver skips that
// record and goes on with the next one; the destination's own exception derives from it.
// Raised outside the copying of rows it is an ordinary error of what was being done.
class udb_row_exception : public tk_exception {
  public:
    explicit udb_row_exception(std::string message);
};
