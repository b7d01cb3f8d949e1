#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ole/ole_variant.h"

// One value of a row with its column's name, size and flags.
//
// A recordset may build its row once and refill the values for every row (assign a new
// value, or use the ole_variant setters): the name is shared with whoever made it and is
// never copied per row.
class udb_field : public ole_variant {
  public:
    udb_field();
    udb_field(std::u16string name, std::uint32_t size, const ole_variant& value, bool b_not_null,
              bool b_identity);
    udb_field(std::shared_ptr<const std::u16string> name, std::uint32_t size, ole_variant value,
              bool b_not_null, bool b_identity);
    udb_field(const udb_field&) = default;
    udb_field(udb_field&&) noexcept = default;
    udb_field& operator=(const udb_field&) = default;
    udb_field& operator=(udb_field&&) noexcept = default;
    ~udb_field() override;

    // The type of the held value; a side may answer its column's declared type instead.
    virtual VARTYPE get_vartype() const;

    const std::u16string& name() const noexcept;
    const std::shared_ptr<const std::u16string>& shared_name() const noexcept { return name_; }
    std::uint32_t size() const noexcept { return size_; }
    bool b_not_null() const noexcept { return b_not_null_; }
    bool b_identity() const noexcept { return b_identity_; }

    // Replaces the value, keeping the column.
    void set_value(const ole_variant& value) { ole_variant::operator=(value); }
    void set_value(ole_variant&& value) noexcept { ole_variant::operator=(std::move(value)); }
    const ole_variant& value() const noexcept { return *this; }
    ole_variant& value() noexcept { return *this; }

  protected:
    void set_column(std::shared_ptr<const std::u16string> name, std::uint32_t size, bool b_not_null,
                    bool b_identity) noexcept;

  private:
    std::shared_ptr<const std::u16string> name_;
    std::uint32_t size_ = 0;
    bool b_not_null_ = false;
    bool b_identity_ = false;
};

// One row: an owning list of fields in column order.
class udb_record {
  public:
    using container = std::vector<std::unique_ptr<udb_field>>;

    udb_record() = default;
    udb_record(const udb_record&) = delete;
    udb_record& operator=(const udb_record&) = delete;
    udb_record(udb_record&&) noexcept = default;
    udb_record& operator=(udb_record&&) noexcept = default;
    virtual ~udb_record();

    void add(std::unique_ptr<udb_field> field);
    void clear() noexcept { fields_.clear(); }
    void reserve(std::size_t count) { fields_.reserve(count); }

    std::size_t size() const noexcept { return fields_.size(); }
    bool empty() const noexcept { return fields_.empty(); }
    udb_field& operator[](std::size_t index) const noexcept { return *fields_[index]; }
    udb_field& at(std::size_t index) const { return *fields_.at(index); }
    container::const_iterator begin() const noexcept { return fields_.begin(); }
    container::const_iterator end() const noexcept { return fields_.end(); }

    // The field of that name, ignoring case; an unknown name is an internal error.
    udb_field& find_field(std::u16string_view name) const;

  private:
    container fields_;
};
