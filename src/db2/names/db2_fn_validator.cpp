#include "db2/names/db2_fn_validator.h"

db2_fn_validator::db2_fn_validator(const udb_schema& source) {
    for (const t_ftd* field : source) {
        add_used_name(field->name);
    }
}
