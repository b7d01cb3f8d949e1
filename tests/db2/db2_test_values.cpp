#include "db2_test_values.h"

#include <memory>

udb_record db2_test_record(const udb_schema& schema, std::initializer_list<ole_variant> values) {
    udb_record record;
    const ole_variant* value = values.begin();
    for (const t_ftd* field : schema) {
        record.add(std::make_unique<udb_field>(field->name, field->size,
                                               value != values.end() ? *value++ : ole_variant(),
                                               false, false));
    }
    return record;
}
