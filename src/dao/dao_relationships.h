#pragma once

#include <string>
#include <vector>

#include "udb/udb_relationship.h"

// One row of MSysRelationships: one column pair of a relationship.
struct dao_relationship_row {
    std::u16string relationship;  // szRelationship
    std::u16string column;        // szColumn, in the referencing table
    std::u16string object;        // szObject, the referencing table
    std::u16string referenced_object;
    std::u16string referenced_column;
};

// The foreign keys of the rows: sorted by relationship name in Jet's text order (rows of
// one relationship keep their stored order), consecutive rows whose names are equal
// without regard to case make one key with their column pairs in row order, and each key
// is named by udb_relationships::gen_relship_name. The Access name only groups the rows;
// every relationship becomes a foreign key, whatever its options.
void dao_add_relationships(std::vector<dao_relationship_row> rows, udb_relationships& out);
