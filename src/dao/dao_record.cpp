#include "dao/dao_record.h"

#include "tk/tk_trace_log.h"

void dao_record::add_field(std::unique_ptr<dao_field> field) {
    fields_.push_back(field.get());
    add(std::move(field));
}

void dao_record::trace_values() const {
    if (!tk_trace_log::passes(1)) {
        return;
    }
    for (const dao_field* field : fields_) {
        TK_TRACE(1, "Got DAO field: %s", field->to_string().c_str());
    }
}
