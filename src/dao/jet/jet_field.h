#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "dao/jet/format/jet_table_definition.h"

// DAO's data type codes (Field.Type).
namespace jet_dao_type {
inline constexpr std::int16_t boolean = 1;
inline constexpr std::int16_t byte = 2;
inline constexpr std::int16_t integer = 3;
inline constexpr std::int16_t long_integer = 4;
inline constexpr std::int16_t currency = 5;
inline constexpr std::int16_t single = 6;
inline constexpr std::int16_t double_float = 7;
inline constexpr std::int16_t date = 8;
inline constexpr std::int16_t binary = 9;
inline constexpr std::int16_t text = 10;
inline constexpr std::int16_t long_binary = 11;
inline constexpr std::int16_t memo = 12;
inline constexpr std::int16_t guid = 15;
inline constexpr std::int16_t big_int = 16;
inline constexpr std::int16_t decimal = 20;
// A multi-value or attachment column; its values live in hidden tables.
inline constexpr std::int16_t attachment = 101;
}  // namespace jet_dao_type

// DAO's Field.Attributes bits.
namespace jet_field_attribute {
inline constexpr std::int32_t fixed = 0x1;
inline constexpr std::int32_t variable = 0x2;
inline constexpr std::int32_t auto_increment = 0x10;
inline constexpr std::int32_t hyperlink = 0x8000;
}  // namespace jet_field_attribute

// One column of a table, described as DAO's Field object describes it.
class jet_field {
  public:
    // properties: the column's stored properties (name -> text, as Access stores them).
    jet_field(const jet_tdef_column& column, bool jet3,
              std::map<std::u16string, std::u16string> properties);

    const std::u16string& name() const noexcept { return column_.name; }
    std::int16_t type() const noexcept { return type_; }
    // Characters for Text, bytes for the others, 0 for Memo and OLE.
    std::int32_t size() const noexcept { return size_; }
    bool required() const noexcept { return required_; }
    std::int32_t attributes() const noexcept { return attributes_; }
    // The DefaultValue property text exactly as Access stores it; empty when none.
    const std::u16string& default_value() const noexcept { return default_value_; }
    bool allow_zero_length() const noexcept;
    // Decimal columns.
    std::uint8_t precision() const noexcept { return column_.precision; }
    std::uint8_t scale() const noexcept { return column_.scale; }
    // Any stored property by name (Format, Caption, ...), or null.
    const std::u16string* property(std::u16string_view name) const;
    const std::map<std::u16string, std::u16string>& properties() const noexcept {
        return properties_;
    }

    const jet_tdef_column& column() const noexcept { return column_; }

  private:
    jet_tdef_column column_;
    std::map<std::u16string, std::u16string> properties_;
    std::u16string default_value_;
    std::int16_t type_ = 0;
    std::int32_t size_ = 0;
    std::int32_t attributes_ = 0;
    bool required_ = false;
};

// DAO's type code for a Jet column type (0 for a type Jet does not define).
std::int16_t jet_dao_type_of(std::uint8_t column_type) noexcept;
