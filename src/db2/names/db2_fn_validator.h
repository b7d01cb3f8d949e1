#pragma once

#include "db2/names/db2_validator.h"
#include "udb/udb_schema.h"

// Column names of one table: the source table's field names start as used names.
class db2_fn_validator : public db2_validator {
  public:
    explicit db2_fn_validator(const udb_schema& source);
};
