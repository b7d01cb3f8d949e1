#pragma once

#include <cstddef>
#include <vector>

#include "dao/dao_field.h"
#include "udb/udb_record.h"

class ole_variant;

// One Access row: a dao_field per column, made once per recordset and refilled for every
// row, so that reading a row allocates nothing once strings and arrays have grown to the
// table's largest value.
class dao_record : public udb_record {
  public:
    dao_record() = default;

    void add_field(std::unique_ptr<dao_field> field);
    // Takes the values of the current row; values[i] goes to field i.
    template <class ValueAt>
    void refill(ValueAt&& value_at) {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            fields_[i]->set_value(value_at(i));
        }
        trace_values();
    }
    dao_field& field(std::size_t index) const noexcept { return *fields_[index]; }

  private:
    void trace_values() const;

    // The same objects the base owns, typed.
    std::vector<dao_field*> fields_;
};
