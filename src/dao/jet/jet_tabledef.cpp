#include "dao/jet/jet_tabledef.h"

#include "dao/jet/format/jet_definition_check.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::uint8_t primary_key_index = 1;
constexpr std::uint8_t foreign_key_index = 2;
constexpr std::uint8_t unique_flag = 0x01;
constexpr std::uint8_t ignore_nulls_flag = 0x02;
constexpr std::uint8_t required_flag = 0x08;

}  // namespace

jet_tabledef::jet_tabledef(jet_database_file_ptr file, jet_table_entry entry)
    : file_(std::move(file)), entry_(std::move(entry)) {}

void jet_tabledef::load() const {
    if (definition_) {
        return;
    }
    const std::string name = tk_utf16_to_utf8(entry_.name);
    if (is_linked()) {
        // A linked table's rows live elsewhere; DAO describes it without reading them.
        definition_.emplace();
        return;
    }
    const std::vector<std::uint8_t> bytes = file_->pages->read_table_definition(entry_.page);
    std::optional<jet_table_definition> parsed;
    if (!bytes.empty()) {
        parsed = jet_parse_table_definition(bytes, file_->jet3(), *file_->code_page);
    }
    if (!parsed) {
        TK_TRACE(3, "jet_tabledef(%s): definition at page %u cannot be read", name.c_str(),
                 entry_.page);
        jet_raise(file_->errors.get(),
                  jet_error::table_damaged(name, "its definition pages cannot be read"));
    }
    const std::string damage =
        jet_definition_damage(*parsed, file_->jet3(), file_->header.page_size);
    if (!damage.empty()) {
        TK_TRACE(3, "jet_tabledef(%s): %s", name.c_str(), damage.c_str());
        jet_raise(file_->errors.get(), jet_error::table_damaged(name, damage));
    }
    std::vector<jet_field> fields;
    fields.reserve(parsed->columns.size());
    for (const auto& column : parsed->columns) {
        if (column.type == jet_column_type::complex) {
            TK_WTRACE(3,
                      u"Column '%s' is an attachment or multi-value column: it is described, "
                      u"its values (kept in hidden tables) are not read",
                      column.name.c_str());
        }
        const auto found = entry_.properties.find(column.name);
        fields.emplace_back(column, file_->jet3(),
                            found == entry_.properties.end() ? jet_property_map{} : found->second);
    }
    std::vector<jet_index> indexes;
    indexes.reserve(parsed->logical_indexes.size());
    for (const auto& logical : parsed->logical_indexes) {
        const jet_tdef_real_index& real = parsed->real_indexes[logical.real_index];
        jet_index index;
        index.name = logical.name;
        index.primary = logical.type == primary_key_index;
        index.foreign = logical.type == foreign_key_index;
        index.unique = index.primary || (real.flags & unique_flag) != 0;
        index.ignore_nulls = (real.flags & ignore_nulls_flag) != 0;
        index.required = index.primary || (real.flags & required_flag) != 0;
        for (const auto& key : real.columns) {
            const jet_tdef_column* column = parsed->column_by_number(key.column_number);
            if (column == nullptr) {
                jet_raise(
                    file_->errors.get(),
                    jet_error::table_damaged(name, "an index names a column it does not have"));
            }
            index.fields.push_back({column->name, key.descending});
        }
        indexes.push_back(std::move(index));
    }
    fields_ = std::move(fields);
    indexes_ = std::move(indexes);
    definition_ = std::move(parsed);
}

std::int32_t jet_tabledef::record_count() const {
    if (is_linked()) {
        return -1;
    }
    load();
    return static_cast<std::int32_t>(definition_->row_count);
}

const std::vector<jet_field>& jet_tabledef::fields() const {
    load();
    return fields_;
}

const std::vector<jet_index>& jet_tabledef::indexes() const {
    load();
    return indexes_;
}

const jet_table_definition& jet_tabledef::definition() const {
    load();
    return *definition_;
}
