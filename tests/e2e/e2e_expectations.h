#pragma once

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support_manifest.h"
#include "support_odbc.h"

// What an Access column becomes in DB2, and the forms in which a test compares what
// landed with a manifest. Each comparison turns both sides into one canonical text.

struct db2_column_type {
    std::string type_name;  // as SYSCAT.COLUMNS.TYPENAME spells it
    std::int64_t length = 0;
    std::int64_t scale = 0;
    // VARCHAR FOR BIT DATA: code page 0.
    bool bit_data = false;
};

db2_column_type expected_column_type(const manifest_column& column);

// Large objects (Memo, Hyperlink, OLE Object) are never NOT NULL in DB2.
bool expected_not_null(const manifest_table& table, const manifest_column& column,
                       bool indexes_converted);

// The DEFAULT clause a column's Access default comes out as, in canonical form (a number's
// shortest round-trip text, or the literal as DB2 keeps it), or nothing.
std::optional<std::string> expected_default(const manifest_column& column);
// SYSCAT.COLUMNS.DEFAULT of a column in the same canonical form.
std::optional<std::string> canonical_default(const manifest_column& column,
                                             const std::optional<std::string>& syscat_default);

// One value: from the manifest, and as read back from DB2.
std::string expected_value(const manifest_column& column, const nlohmann::json& value);
std::string landed_value(const manifest_column& column, const db_cell& cell);

// A DB2 index as "P|U|D" followed by SYSCAT's COLNAMES ("+A+B"); `column_name` gives the DB2
// name of a source column.
using index_set = std::multiset<std::string>;
template <class NameOf>
index_set expected_indexes(const manifest_table& table, NameOf column_name);

// The column is a large object, which no index can hold.
bool is_large_object(const manifest_column& column);

template <class NameOf>
index_set expected_indexes(const manifest_table& table, NameOf column_name) {
    // Primary keys first, then the others in their order; an index on a large object is
    // dropped, and so is one whose columns lead an index already taken.
    std::vector<std::pair<char, std::vector<std::string>>> chosen;
    for (const bool primary_pass : {true, false}) {
        for (const manifest_index& index : table.indexes) {
            if (index.primary != primary_pass) {
                continue;
            }
            std::vector<std::string> columns;
            bool indexable = true;
            for (const manifest_index_column& c : index.columns) {
                indexable = indexable && !is_large_object(table.column(c.name));
                columns.push_back(column_name(c.name));
            }
            bool covered = false;
            for (const auto& taken : chosen) {
                if (taken.second.size() >= columns.size() &&
                    std::equal(columns.begin(), columns.end(), taken.second.begin())) {
                    covered = true;
                }
            }
            if (indexable && !covered) {
                chosen.emplace_back(index.primary ? 'P' : index.unique ? 'U' : 'D', columns);
            }
        }
    }
    index_set result;
    for (const auto& [rule, columns] : chosen) {
        std::string text(1, rule);
        for (const std::string& c : columns) {
            text += "+" + c;
        }
        result.insert(text);
    }
    return result;
}
