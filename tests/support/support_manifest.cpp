#include "support_manifest.h"

#include <fstream>
#include <stdexcept>

namespace {

using nlohmann::json;

manifest_column read_column(const json& item) {
    manifest_column column;
    column.name = item.at("name").get<std::string>();
    column.access_type = item.at("accessType").get<std::string>();
    column.jackcess_type = item.value("jackcessType", "");
    column.size = item.at("size").get<std::uint32_t>();
    column.required = item.value("required", false);
    column.auto_number = item.value("autoNumber", false);
    column.hyperlink = item.value("hyperlink", false);
    if (const auto it = item.find("defaultValue"); it != item.end() && !it->is_null()) {
        column.default_value = it->get<std::string>();
    }
    column.precision = item.value("precision", 0);
    column.scale = item.value("scale", 0);
    return column;
}

manifest_index read_index(const json& item) {
    manifest_index index;
    index.name = item.at("name").get<std::string>();
    index.primary = item.value("primary", false);
    index.unique = item.value("unique", false);
    index.foreign = item.value("foreign", false);
    index.ignore_nulls = item.value("ignoreNulls", false);
    index.required = item.value("required", false);
    for (const json& column : item.at("columns")) {
        index.columns.push_back(
            {column.at("name").get<std::string>(), column.value("order", "ASC") == "DESC"});
    }
    return index;
}

manifest_table read_table(const json& item) {
    manifest_table table;
    table.name = item.at("name").get<std::string>();
    table.row_count = item.at("rowCount").get<std::int64_t>();
    if (const auto it = item.find("lastAutoNumber"); it != item.end() && !it->is_null()) {
        table.last_auto_number = it->get<std::int64_t>();
    }
    for (const json& column : item.at("columns")) {
        table.columns.push_back(read_column(column));
    }
    for (const json& index : item.at("indexes")) {
        table.indexes.push_back(read_index(index));
    }
    if (const auto it = item.find("rows");
        it != item.end() && it->is_array() &&
        static_cast<std::int64_t>(it->size()) == table.row_count) {
        table.rows = *it;
    }
    return table;
}

}  // namespace

const manifest_column& manifest_table::column(const std::string& column_name) const {
    for (const manifest_column& c : columns) {
        if (c.name == column_name) {
            return c;
        }
    }
    throw std::runtime_error("no column " + column_name + " in " + name);
}

const manifest_column* manifest_table::auto_number_column() const {
    for (const manifest_column& c : columns) {
        if (c.auto_number) {
            return &c;
        }
    }
    return nullptr;
}

const manifest_table& manifest::table(const std::string& name) const {
    for (const manifest_table& t : tables) {
        if (t.name == name) {
            return t;
        }
    }
    throw std::runtime_error("no table " + name + " in " + file);
}

manifest read_manifest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    try {
        const json document = json::parse(in);
        manifest result;
        result.file = document.value("file", path);
        for (const json& table : document.at("tables")) {
            result.tables.push_back(read_table(table));
        }
        return result;
    } catch (const json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

std::string json_text(const nlohmann::json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return value.is_null() ? std::string() : value.dump();
}
