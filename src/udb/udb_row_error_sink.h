#pragma once

#include <cstdint>
#include <string>

#include "udb/udb_row_exception.h"

// Where a destination recordset reports the rows the database refused while it sent them
// in an array. Rows go to the server in batches, so a refusal arrives after later records
// were appended; each comes with the number of the record that brought the row (the count
// of append_record calls on the recordset, 1 for the first), which is the source record's
// 1-based number when every source record is appended in order. The rows around a refused
// one are kept.
//
// The driver installs one on the destination database, which hands it to every recordset
// it opens, and passes each refusal to its error policy with the record context. A sink
// may raise to end the conversion: the recordset stays consistent and its remaining
// refusals of that batch are not reported.
class udb_row_error_sink {
  public:
    virtual ~udb_row_error_sink() = default;
    virtual void on_refused_row(const std::u16string& table, std::int32_t record_number,
                                const udb_row_exception& error) = 0;
};
