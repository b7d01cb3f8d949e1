#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "udb/udb_index.h"

// One foreign key: `table` holds the referencing `fields`, which refer to `ref_fields` of
// `ref_table`.
struct udb_relationship {
    // The name starts empty; the reader sets it from gen_relship_name.
    udb_relationship(std::u16string table, std::u16string ref_table, udb_name_list fields,
                     udb_name_list ref_fields, std::u16string rule);

    std::u16string name;
    std::u16string table;
    std::u16string ref_table;
    std::u16string rule;
    udb_name_list fields;
    udb_name_list ref_fields;
};

// The foreign keys of a database, in the order they were added.
class udb_relationships {
  public:
    using container = std::vector<udb_relationship>;

    void add(udb_relationship relationship) { relationships_.push_back(std::move(relationship)); }

    std::size_t size() const noexcept { return relationships_.size(); }
    bool empty() const noexcept { return relationships_.empty(); }
    const udb_relationship& operator[](std::size_t position) const noexcept {
        return relationships_[position];
    }
    container::const_iterator begin() const noexcept { return relationships_.begin(); }
    container::const_iterator end() const noexcept { return relationships_.end(); }

    // No relationship has that name, ignoring case.
    bool is_acceptable_name(std::u16string_view name) const;
    // The first relationship of that name, ignoring case; an unknown name is an internal
    // error.
    const udb_relationship& get_index(std::u16string_view name) const;
    // "FK_<ref table>_<table>", lengthened until no relationship of the list has the name.
    std::u16string gen_relship_name(const udb_relationship& relationship) const;

  private:
    container relationships_;
};
