#include "db2lite_data_change.h"

#include "db2lite_messages.h"
#include "db2lite_session.h"

db2lite_table_def db2lite_change_target(db2lite_session& session, const db2lite_object_name& name) {
    db2lite_table_def table = session.defined_table(name.schema, name.name);
    if (table.type != 'T') {
        throw db2lite_msg::read_only_target();
    }
    return table;
}
