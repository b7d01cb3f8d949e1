#include "db2/names/db2_tn_validator.h"

db2_tn_validator::db2_tn_validator(const std::vector<std::u16string>& source_tables,
                                   const std::vector<std::u16string>& destination_tables) {
    for (const std::u16string& name : source_tables) {
        add_used_name(name);
    }
    for (const std::u16string& name : destination_tables) {
        add_used_name(name);
    }
}
