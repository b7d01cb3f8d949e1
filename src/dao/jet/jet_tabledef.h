#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dao/jet/format/jet_properties.h"
#include "dao/jet/format/jet_table_definition.h"
#include "dao/jet/jet_database_file.h"
#include "dao/jet/jet_field.h"
#include "dao/jet/jet_index.h"

// DAO's TableDef.Attributes bits, as Access computes them from the catalog.
namespace jet_table_attribute {
inline constexpr std::uint32_t system = 0x80000002u;
inline constexpr std::uint32_t hidden = 0x1u;
inline constexpr std::uint32_t linked = 0x40000000u;
inline constexpr std::uint32_t linked_odbc = 0x20000000u;
}  // namespace jet_table_attribute

// What the catalog says about a table; the rest is read from its definition pages.
struct jet_table_entry {
    std::u16string name;
    std::uint32_t attributes = 0;
    std::uint32_t page = 0;  // the first definition page (0 for a linked table)
    std::u16string connect;
    std::u16string source_table_name;
    // Stored properties: the table's under the empty name, each column's under its name.
    std::map<std::u16string, jet_property_map> properties;
};

// One table as DAO's TableDef describes it. The definition pages are read on first use,
// so a damaged table fails when it is used, not when the database is opened.
class jet_tabledef {
  public:
    jet_tabledef(jet_database_file_ptr file, jet_table_entry entry);

    const std::u16string& name() const noexcept { return entry_.name; }
    std::uint32_t attributes() const noexcept { return entry_.attributes; }
    bool is_linked() const noexcept {
        return (entry_.attributes &
                (jet_table_attribute::linked | jet_table_attribute::linked_odbc)) != 0;
    }
    bool is_system() const noexcept {
        return (entry_.attributes & jet_table_attribute::system) != 0;
    }
    // ";DATABASE=path" or "ODBC;..." for a linked table, empty otherwise.
    const std::u16string& connect() const noexcept { return entry_.connect; }
    const std::u16string& source_table_name() const noexcept { return entry_.source_table_name; }
    std::uint32_t page() const noexcept { return entry_.page; }

    // The row count kept in the definition (-1 for a linked table, as DAO reports it).
    std::int32_t record_count() const;
    const std::vector<jet_field>& fields() const;
    const std::vector<jet_index>& indexes() const;
    const jet_table_definition& definition() const;
    const jet_database_file_ptr& file() const noexcept { return file_; }

  private:
    void load() const;

    jet_database_file_ptr file_;
    jet_table_entry entry_;
    mutable std::optional<jet_table_definition> definition_;
    mutable std::vector<jet_field> fields_;
    mutable std::vector<jet_index> indexes_;
};
