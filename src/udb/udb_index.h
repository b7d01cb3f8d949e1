#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

using udb_name_list = std::vector<std::u16string>;

// One index of a table as the source described it.
struct udb_index {
    udb_index(std::u16string name, bool b_unique, bool b_primary, udb_name_list fields);

    // Whether the list is a leading part of this index's key, in order, ignoring case:
    // an index on (A, B, C) consists of (A, B) and of (A) but not of (B) or (A, C).
    bool consists_of_fields(const udb_name_list& field_names) const;

    std::u16string name;
    bool b_unique;
    bool b_primary;
    udb_name_list fields;
};

// The indexes of a table, in the order the reader found them.
class udb_indexes {
  public:
    using container = std::vector<udb_index>;

    void add(udb_index index) { indexes_.push_back(std::move(index)); }
    void remove(std::size_t position) {
        indexes_.erase(indexes_.begin() + static_cast<std::ptrdiff_t>(position));
    }

    std::size_t size() const noexcept { return indexes_.size(); }
    bool empty() const noexcept { return indexes_.empty(); }
    const udb_index& operator[](std::size_t position) const noexcept { return indexes_[position]; }
    udb_index& operator[](std::size_t position) noexcept { return indexes_[position]; }
    container::const_iterator begin() const noexcept { return indexes_.begin(); }
    container::const_iterator end() const noexcept { return indexes_.end(); }
    container::iterator begin() noexcept { return indexes_.begin(); }
    container::iterator end() noexcept { return indexes_.end(); }

    // No index has that name, ignoring case.
    bool is_acceptable_name(std::u16string_view name) const;
    // The first index of that name, ignoring case; an unknown name is an internal error.
    const udb_index& get_index(std::u16string_view name) const;
    // Whether the column (compared exactly) is in some index, or in the primary key only.
    bool is_idx_field(std::u16string_view column, bool primary_only) const;
    bool has_index_on_fields(const udb_name_list& field_names) const;

  private:
    container indexes_;
};
