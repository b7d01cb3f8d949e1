#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct jet_index_field {
    std::u16string name;
    bool descending = false;
};

// One index of a table as DAO's Index object describes it, foreign-key indexes included.
struct jet_index {
    std::u16string name;
    bool primary = false;
    bool unique = false;
    bool foreign = false;
    bool ignore_nulls = false;
    bool required = false;
    // In key order.
    std::vector<jet_index_field> fields;
};
