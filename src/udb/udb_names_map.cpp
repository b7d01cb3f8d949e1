#include "udb/udb_names_map.h"

#include "tk/tk_trace_log.h"
#include "udb/udb_compare.h"

const std::u16string* t_names_map::find(std::u16string_view name, bool case_sensitive) const {
    for (const auto& [source, destination] : pairs_) {
        if (udb_names_equal(source, name, case_sensitive)) {
            return &destination;
        }
    }
    return nullptr;
}

void t_names_map::add(const std::u16string& source, const std::u16string& destination) {
    TK_WTRACE(1, u"t_names_map::add(%s,%s)", source.c_str(), destination.c_str());
    pairs_.emplace(source, destination);
}

std::u16string t_names_map::get_mapped_name(std::u16string_view name, bool case_sensitive) const {
    TK_WTRACE(1, u"t_names_map::get_mapped_name(%s)", std::u16string(name).c_str());
    if (const std::u16string* destination = find(name, case_sensitive)) {
        TK_WTRACE(1, u"Got mapped name: %s", destination->c_str());
        return *destination;
    }
    return std::u16string(name);
}

void udb_names_map::add_tn_mapping(const std::u16string& source_table,
                                   const std::u16string& destination_table) {
    TK_WTRACE(2, u"udb_names_map::add_tn_mapping(%s,%s)", source_table.c_str(),
              destination_table.c_str());
    tables_.pairs_.emplace(source_table, destination_table);
}

void udb_names_map::add_fn_map(const std::u16string& table, const t_names_map& columns) {
    TK_WTRACE(2, u"udb_names_map::add_fn_map(%s)", table.c_str());
    columns_.emplace(table, columns);
}

std::u16string udb_names_map::get_tn_mapped_name(std::u16string_view source_table,
                                                 bool case_sensitive) const {
    TK_WTRACE(1, u"udb_names_map::get_tn_mapped_name(%s)", std::u16string(source_table).c_str());
    for (const auto& [source, destination] : tables_) {
        TK_WTRACE(1, u"Comparing with (%s,%s)", source.c_str(), destination.c_str());
        if (udb_names_equal(source, source_table, case_sensitive)) {
            TK_WTRACE(1, u"Got mapped name: %s", destination.c_str());
            return destination;
        }
    }
    return std::u16string(source_table);
}

std::u16string udb_names_map::get_fn_mapped_name(std::u16string_view table,
                                                 std::u16string_view column,
                                                 bool case_sensitive) const {
    TK_WTRACE(1, u"udb_names_map::get_fn_mapped_name(%s,%s)", std::u16string(table).c_str(),
              std::u16string(column).c_str());
    const auto found = columns_.find(table);
    if (found == columns_.end()) {
        TK_WTRACE(1, u"Table '%s' not found", std::u16string(table).c_str());
        return std::u16string(column);
    }
    if (const std::u16string* destination = found->second.find(column, case_sensitive)) {
        TK_WTRACE(1, u"Got mapped name: %s", destination->c_str());
        return *destination;
    }
    return std::u16string(column);
}
