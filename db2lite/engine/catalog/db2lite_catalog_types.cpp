// Lookups on table definitions and the names DB2's messages and catalog views show.
#include "engine/catalog/db2lite_catalog_types.h"

int db2lite_table_def::find_column(std::string_view column) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == column) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const db2lite_column_def* db2lite_table_def::identity_column() const {
    for (const auto& c : columns) {
        if (c.is_identity()) {
            return &c;
        }
    }
    return nullptr;
}

const db2lite_index_def* db2lite_table_def::primary_key() const {
    for (const auto& i : indexes) {
        if (i.unique_rule == 'P') {
            return &i;
        }
    }
    return nullptr;
}

std::string db2lite_table_def::qualified_name() const {
    return schema + "." + name;
}

std::string db2lite_table_def::column_token(int colno) const {
    return "TBSPACEID=" + std::to_string(tablespace_id) + ", TABLEID=" + std::to_string(table_id) +
           ", COLNO=" + std::to_string(colno);
}

bool db2lite_table_def::is_system() const {
    return schema == "SYSCAT" || schema == "SYSIBM";
}

std::string db2lite_colnames(const db2lite_table_def& table, const db2lite_index_def& index) {
    std::string out;
    for (const auto& c : index.columns) {
        out += c.descending ? '-' : '+';
        out += table.columns[static_cast<std::size_t>(c.colno)].name;
    }
    return out;
}
