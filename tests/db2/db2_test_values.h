#pragma once

#include <initializer_list>

#include "ole/ole_date.h"
#include "ole/ole_variant.h"
#include "udb/udb_record.h"
#include "udb/udb_schema.h"

// Records and values as the Access side hands them over.

// A record shaped as `schema`: a field a column, named and sized as the column, holding
// `values` in order and nothing after them.
udb_record db2_test_record(const udb_schema& schema,
                           std::initializer_list<ole_variant> values = {});
