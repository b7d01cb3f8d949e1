#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The .json manifest beside an Access fixture: the ground truth of what the file holds.
// Names are UTF-8; row values keep the manifest's own forms (see its conventions).
struct manifest_column {
    std::string name;
    // Access's name of the type: "Text", "Long Integer", "AutoNumber", "Yes/No"...
    std::string access_type;
    // The writer's name of the stored type: "TEXT", "LONG", "MONEY", "NUMERIC"...
    std::string jackcess_type;
    // Characters for Text, bytes for Binary and fixed-size types, 0 for Memo and OLE.
    std::uint32_t size = 0;
    bool required = false;
    bool auto_number = false;
    bool hyperlink = false;
    // The DefaultValue property exactly as stored.
    std::optional<std::string> default_value;
    // Decimal only.
    int precision = 0;
    int scale = 0;
};

struct manifest_index_column {
    std::string name;
    bool descending = false;
};

struct manifest_index {
    std::string name;
    bool primary = false;
    bool unique = false;
    bool foreign = false;
    bool ignore_nulls = false;
    bool required = false;
    std::vector<manifest_index_column> columns;
};

struct manifest_table {
    std::string name;
    std::int64_t row_count = 0;
    std::optional<std::int64_t> last_auto_number;
    std::vector<manifest_column> columns;
    std::vector<manifest_index> indexes;
    // Every row, each an object keyed by column name; absent for big tables.
    std::optional<nlohmann::json> rows;

    const manifest_column& column(const std::string& name) const;
    const manifest_column* auto_number_column() const;
};

struct manifest {
    std::string file;
    std::vector<manifest_table> tables;

    const manifest_table& table(const std::string& name) const;
};

// Reads NAME.json; a file that cannot be read or parsed raises std::runtime_error.
manifest read_manifest(const std::string& path);

// A row value as text: a string as it stands, a number as written (integers exactly), empty
// for null.
std::string json_text(const nlohmann::json& value);
