#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ole/ole_variant.h"

class udb_field;

// The descriptor of one column.
struct t_ftd {
    t_ftd(std::uint32_t size, std::u16string name, VARTYPE vartype, bool b_not_null,
          bool b_identity, ole_variant def_value = ole_variant(), std::int32_t type_detail = 0);
    // Name, size and flags from a field of a row, the type from its get_vartype.
    t_ftd(const udb_field& source, const ole_variant& def_value, std::int32_t type_detail);

    // Decimal and currency are interchangeable; strings also need equal sizes; nothing
    // else (names, flags, defaults) is compared.
    bool operator==(const t_ftd& other) const;
    // Whether values of this (source) column can be written into `destination` without loss.
    bool conform_to(const t_ftd& destination) const;

    bool is_numeric() const noexcept { return is_numeric_type(vartype); }
    bool is_binary() const noexcept { return is_binary_type(vartype); }

    static bool is_numeric_type(VARTYPE type) noexcept;
    static bool is_binary_type(VARTYPE type) noexcept;
    static bool is_string_type(VARTYPE type) noexcept;

    // Characters for strings, bytes for binary values, else the source's size; 0 is
    // unlimited.
    std::uint32_t size;
    std::u16string name;
    VARTYPE vartype;
    bool b_identity;
    bool b_not_null;
    ole_variant def_value;
    // VT_DATE: the date kind (2 date only, 3 time only, else date and time); VT_DECIMAL:
    // scale in the low byte, precision in the next.
    std::int32_t type_detail;
};

// The ordered columns of a table.
class udb_schema {
  public:
    using container = std::vector<t_ftd*>;

    explicit udb_schema(bool owns = true) noexcept : owns_(owns) {}
    udb_schema(const udb_schema&) = delete;
    udb_schema& operator=(const udb_schema&) = delete;
    udb_schema(udb_schema&& other) noexcept;
    udb_schema& operator=(udb_schema&& other) noexcept;
    virtual ~udb_schema();

    // Appends a descriptor; an owning schema destroys it with itself.
    void push_back(t_ftd* field);
    void add(std::unique_ptr<t_ftd> field);
    void add(const t_ftd& field);

    std::size_t size() const noexcept { return fields_.size(); }
    bool empty() const noexcept { return fields_.empty(); }
    t_ftd& operator[](std::size_t index) const noexcept { return *fields_[index]; }
    t_ftd& at(std::size_t index) const { return *fields_.at(index); }
    container::const_iterator begin() const noexcept { return fields_.begin(); }
    container::const_iterator end() const noexcept { return fields_.end(); }
    bool owns() const noexcept { return owns_; }

    // The column of that name, ignoring case; an unknown name is an internal error.
    t_ftd& find_field(std::u16string_view name) const;
    bool has_field(std::u16string_view name) const;
    // Whether every column of this (source) schema conforms, by position, to `destination`.
    bool conform_to(const udb_schema& destination) const;

  private:
    void release() noexcept;

    container fields_;
    bool owns_;
};
