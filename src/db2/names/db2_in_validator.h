#pragma once

#include "db2/names/db2_validator.h"
#include "tk/tk_singleton.h"

// Index names of the whole process: DB2 index names are unique in a schema, while Access
// index names are local to their table. The engine owns the one instance; its lists grow
// with every table whose indexes are built.
class db2_in_validator : public db2_validator, public tk_singleton<db2_in_validator> {
  public:
    db2_in_validator() = default;
    ~db2_in_validator() noexcept override = default;
};
