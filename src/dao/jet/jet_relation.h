#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct jet_relation_field {
    std::u16string name;          // in the referenced table (the one side)
    std::u16string foreign_name;  // in the referencing table (the many side)
};

// One row of MSysRelationships as stored: one column pair of one relationship.
struct jet_relation_row {
    std::u16string relationship;       // szRelationship
    std::u16string column;             // szColumn, in the referencing table
    std::u16string object;             // szObject, the referencing table
    std::u16string referenced_object;  // szReferencedObject
    std::u16string referenced_column;  // szReferencedColumn
    std::int32_t attributes = 0;       // grbit
    std::int32_t position = 0;         // icolumn: the pair's place in its relationship
};

// One relationship as DAO's Relation object describes it, from the rows of
// MSysRelationships (one row per column pair).
struct jet_relation {
    std::u16string name;
    std::u16string table;          // referenced (szReferencedObject)
    std::u16string foreign_table;  // referencing (szObject)
    std::int32_t attributes = 0;   // grbit
    std::vector<jet_relation_field> fields;
};
