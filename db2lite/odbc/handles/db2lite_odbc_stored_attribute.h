// Attributes kept as set, listed once for the set and the get call.
#pragma once

#include <sql.h>

#include <cstddef>

// An attribute a handle keeps as the application sets it and reads back unchanged: one
// list of them serves both the set and the get call, so the two cannot drift apart.
template <typename Handle, typename Field>
struct db2lite_stored_attribute {
    SQLINTEGER attribute;
    Field Handle::*field;
};

// The field that keeps `attribute`, or null when the list does not hold it.
template <typename Handle, typename Field, std::size_t N>
Field Handle::*db2lite_stored_field(const db2lite_stored_attribute<Handle, Field> (&list)[N],
                                    SQLINTEGER attribute) {
    for (const auto& entry : list) {
        if (entry.attribute == attribute) {
            return entry.field;
        }
    }
    return nullptr;
}
