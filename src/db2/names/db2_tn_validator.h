#pragma once

#include <string>
#include <vector>

#include "db2/names/db2_validator.h"

// Destination table names of one run: the selected source tables and the tables already in
// the destination schema start as used names.
class db2_tn_validator : public db2_validator {
  public:
    db2_tn_validator(const std::vector<std::u16string>& source_tables,
                     const std::vector<std::u16string>& destination_tables);
};
