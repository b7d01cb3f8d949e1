#include "dao/jet/jet_database.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <map>

#include "dao/jet/format/jet_properties.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_trace_log.h"

namespace {

// MSysObjects.Type of the objects the database lists. Access's own objects (forms, reports,
// macros, modules) have types with the sign bit set, whose low bits may match these: the
// type is compared whole.
constexpr std::int32_t local_table_object = 1;
constexpr std::int32_t odbc_linked_object = 4;
constexpr std::int32_t query_object = 5;
constexpr std::int32_t linked_object = 6;
constexpr std::uint32_t catalog_page = 2;
constexpr std::uint32_t system_flags = 0x80000002u;
constexpr std::uint32_t hidden_flag = 0x8u;

// The index of a field by name, or -1.
int field_index(const jet_recordset& rows, std::u16string_view name) {
    const auto& fields = rows.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (jet_same_name(fields[i].name(), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::u16string text_of(const jet_recordset& rows, int field) {
    if (field < 0) {
        return {};
    }
    const ole_variant& value = rows.value(static_cast<std::size_t>(field));
    return value.vartype() == VT_BSTR ? value.get_wstring() : std::u16string();
}

std::int32_t number_of(const jet_recordset& rows, int field) {
    if (field < 0) {
        return 0;
    }
    const ole_variant& value = rows.value(static_cast<std::size_t>(field));
    switch (value.vartype()) {
        case VT_I2:
            return value.get_i2();
        case VT_I4:
            return value.get_i4();
        case VT_UI1:
            return value.get_ui1();
        default:
            return 0;
    }
}

}  // namespace

bool jet_same_name(std::u16string_view a, std::u16string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    return u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                            static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &status) == 0;
}

jet_database::jet_database(std::string path, jet_file_header header, jet_error_list_ptr errors,
                           std::shared_ptr<const jet_page_cipher> cipher) {
    TK_TRACE(2, "jet_database::jet_database(%s)", path.c_str());
    auto file = std::make_shared<jet_database_file>();
    file->path = std::move(path);
    file->header = std::move(header);
    file->code_page = std::make_unique<jet_code_page>(file->header.code_page());
    file->errors = std::move(errors);
    file->pages = jet_page_source::open(file->path, file->header.page_size,
                                        file->header.encoding_key(), std::move(cipher));
    if (!file->pages) {
        jet_raise(file->errors.get(), jet_error::corrupt(file->path));
    }
    file_ = std::move(file);
    read_catalog();
}

void jet_database::read_catalog() {
    jet_table_entry catalog_entry;
    catalog_entry.name = u"MSysObjects";
    catalog_entry.attributes = jet_table_attribute::system;
    catalog_entry.page = catalog_page;
    const jet_tabledef catalog(file_, catalog_entry);
    jet_recordset rows(catalog);
    const int id = field_index(rows, u"Id");
    const int name = field_index(rows, u"Name");
    const int type = field_index(rows, u"Type");
    const int flags = field_index(rows, u"Flags");
    const int connect = field_index(rows, u"Connect");
    const int database = field_index(rows, u"Database");
    const int foreign_name = field_index(rows, u"ForeignName");
    const int stored_properties = field_index(rows, u"LvProp");
    if (id < 0 || name < 0 || type < 0 || flags < 0) {
        jet_raise(file_->errors.get(), jet_error::corrupt(file_->path));
    }
    for (; !rows.eof(); rows.move_next()) {
        const std::int32_t object_type = number_of(rows, type);
        const auto object_flags = static_cast<std::uint32_t>(number_of(rows, flags));
        const auto object_id = static_cast<std::uint32_t>(number_of(rows, id));
        if (object_type == query_object) {
            jet_querydef query;
            query.name = text_of(rows, name);
            query.id = static_cast<std::int32_t>(object_id);
            query.flags = object_flags;
            querydefs_.push_back(std::move(query));
            continue;
        }
        if (object_type != local_table_object && object_type != linked_object &&
            object_type != odbc_linked_object) {
            continue;
        }
        jet_table_entry entry;
        entry.name = text_of(rows, name);
        if ((object_flags & system_flags) != 0) {
            entry.attributes |= jet_table_attribute::system;
        }
        if ((object_flags & hidden_flag) != 0) {
            entry.attributes |= jet_table_attribute::hidden;
        }
        if (object_type == linked_object) {
            entry.attributes |= jet_table_attribute::linked;
            entry.connect = text_of(rows, connect) + u";DATABASE=" + text_of(rows, database);
            entry.source_table_name = text_of(rows, foreign_name);
        } else if (object_type == odbc_linked_object) {
            entry.attributes |= jet_table_attribute::linked_odbc;
            entry.connect = text_of(rows, connect);
            entry.source_table_name = text_of(rows, foreign_name);
        } else {
            entry.page = object_id & 0x00FFFFFFu;
            if (stored_properties >= 0) {
                const ole_variant& blob = rows.value(static_cast<std::size_t>(stored_properties));
                if (blob.vartype() == VT_UI1_ARRAY) {
                    const std::uint8_t* bytes = nullptr;
                    const std::size_t size = blob.get_bytes(bytes);
                    entry.properties =
                        jet_parse_properties(bytes, size, file_->jet3(), *file_->code_page);
                }
            }
        }
        TK_WTRACE(1, u"jet_database: table '%s' attributes %08X", entry.name.c_str(),
                  entry.attributes);
        tabledefs_.push_back(std::make_unique<jet_tabledef>(file_, std::move(entry)));
    }
    auto by_name = [](const auto& a, const auto& b) {
        UErrorCode status = U_ZERO_ERROR;
        return u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &status) < 0;
    };
    std::stable_sort(tabledefs_.begin(), tabledefs_.end(),
                     [&](const auto& a, const auto& b) { return by_name(a->name(), b->name()); });
    std::stable_sort(querydefs_.begin(), querydefs_.end(),
                     [&](const auto& a, const auto& b) { return by_name(a.name, b.name); });
}

const jet_tabledef* jet_database::find_tabledef(std::u16string_view name) const noexcept {
    for (const auto& table : tabledefs_) {
        if (jet_same_name(table->name(), name)) {
            return table.get();
        }
    }
    return nullptr;
}

const jet_tabledef& jet_database::tabledef(std::u16string_view name) const {
    const jet_tabledef* table = find_tabledef(name);
    if (table == nullptr) {
        jet_raise(file_->errors.get(), jet_error::item_not_found());
    }
    return *table;
}

std::unique_ptr<jet_recordset> jet_database::open_recordset(std::u16string_view table_name) const {
    const jet_tabledef* table = find_tabledef(table_name);
    if (table == nullptr || table->is_linked()) {
        jet_raise(file_->errors.get(), jet_error::input_not_found(tk_utf16_to_utf8(table_name)));
    }
    return std::make_unique<jet_recordset>(*table);
}

std::vector<jet_relation_row> jet_database::relation_rows() const {
    std::vector<jet_relation_row> rows;
    const jet_tabledef* table = find_tabledef(u"MSysRelationships");
    if (table == nullptr) {
        TK_TRACE(2, "No MSysRelationships: no relationships");
        return rows;
    }
    jet_recordset cursor(*table);
    const auto required = [&](std::u16string_view name) {
        const int index = field_index(cursor, name);
        if (index < 0) {
            // Every MSysRelationships Access writes has these columns: a file without one is
            // damaged, not a fault of ours.
            jet_raise(
                file_->errors.get(),
                jet_error::table_damaged("MSysRelationships",
                                         "it has no column '" + tk_utf16_to_utf8(name) + "'"));
        }
        return static_cast<std::size_t>(index);
    };
    const std::size_t relationship = required(u"szRelationship");
    const std::size_t column = required(u"szColumn");
    const std::size_t object = required(u"szObject");
    const std::size_t referenced_object = required(u"szReferencedObject");
    const std::size_t referenced_column = required(u"szReferencedColumn");
    const int grbit = static_cast<int>(required(u"grbit"));
    const int position = field_index(cursor, u"icolumn");
    for (; !cursor.eof(); cursor.move_next()) {
        TK_TRACE(1, "Reading next record from MSysRelationships");
        jet_relation_row row;
        row.relationship = cursor.value(relationship).to_wstring();
        row.column = cursor.value(column).to_wstring();
        row.object = cursor.value(object).to_wstring();
        row.referenced_object = cursor.value(referenced_object).to_wstring();
        row.referenced_column = cursor.value(referenced_column).to_wstring();
        row.attributes = number_of(cursor, grbit);
        row.position = number_of(cursor, position);
        rows.push_back(std::move(row));
    }
    return rows;
}

void jet_database::read_query_rows(
    const jet_tabledef& table,
    std::map<std::int32_t, std::vector<jet_query_row>>& rows_by_id) const {
    jet_recordset rows(table);
    const int object = field_index(rows, u"ObjectId");
    const int attribute = field_index(rows, u"Attribute");
    const int expression = field_index(rows, u"Expression");
    const int flag = field_index(rows, u"Flag");
    const int name1 = field_index(rows, u"Name1");
    const int name2 = field_index(rows, u"Name2");
    for (; !rows.eof(); rows.move_next()) {
        jet_query_row row;
        row.attribute = static_cast<std::uint8_t>(number_of(rows, attribute));
        row.expression = text_of(rows, expression);
        row.has_flag = flag >= 0 && rows.value(static_cast<std::size_t>(flag)).vartype() != VT_NULL;
        row.flag = static_cast<std::int16_t>(number_of(rows, flag));
        row.name1 = text_of(rows, name1);
        row.name2 = text_of(rows, name2);
        rows_by_id[number_of(rows, object)].push_back(std::move(row));
    }
}

const std::vector<jet_querydef>& jet_database::querydefs() const {
    if (querydefs_read_) {
        return querydefs_;
    }
    querydefs_read_ = true;
    const jet_tabledef* table = find_tabledef(u"MSysQueries");
    if (table == nullptr || querydefs_.empty()) {
        return querydefs_;
    }
    std::map<std::int32_t, std::vector<jet_query_row>> rows_by_id;
    try {
        read_query_rows(*table, rows_by_id);
    } catch (const jet_exception& e) {
        // Without its rows no query can be rebuilt: each says so, by its name, when it is
        // asked for, rather than passing for a query of no known kind or not being found.
        TK_TRACE(3, "jet_database: MSysQueries cannot be read: %s", e.what());
        for (auto& query : querydefs_) {
            query.unreadable = e.what();
        }
        file_->errors->clear();
        return querydefs_;
    }
    for (auto& query : querydefs_) {
        const auto& query_rows = rows_by_id[query.id];
        query.kind = jet_query_kind_of(query.flags, query_rows);
        query.parameters = jet_query_parameters(query_rows);
        query.sql = jet_query_sql(query.kind, query_rows);
        TK_WTRACE(2, u"jet_database: query '%s' kind %d: %s", query.name.c_str(),
                  static_cast<int>(query.kind), query.sql.c_str());
    }
    return querydefs_;
}

const jet_querydef* jet_database::find_querydef(std::u16string_view name) const {
    for (const auto& query : querydefs()) {
        if (jet_same_name(query.name, name)) {
            return &query;
        }
    }
    return nullptr;
}

const std::vector<jet_relation>& jet_database::relations() const {
    if (relations_read_) {
        return relations_;
    }
    std::vector<jet_relation> relations;
    // Each relation's column pairs by their stored position. A damaged file may give any
    // position: only the order of the positions is taken, never their size.
    std::vector<std::map<std::int32_t, jet_relation_field>> positioned;
    for (jet_relation_row& row : relation_rows()) {
        auto found = std::find_if(relations.begin(), relations.end(), [&](const auto& r) {
            return jet_same_name(r.name, row.relationship);
        });
        if (found == relations.end()) {
            jet_relation relation;
            relation.name = row.relationship;
            relation.table = row.referenced_object;
            relation.foreign_table = row.object;
            relation.attributes = row.attributes;
            relations.push_back(std::move(relation));
            positioned.emplace_back();
            found = relations.end() - 1;
        }
        positioned[static_cast<std::size_t>(found - relations.begin())][row.position] = {
            std::move(row.referenced_column), std::move(row.column)};
    }
    for (std::size_t i = 0; i < relations.size(); ++i) {
        for (auto& [position, field] : positioned[i]) {
            relations[i].fields.push_back(std::move(field));
        }
    }
    relations_ = std::move(relations);
    relations_read_ = true;
    return relations_;
}

void jet_database::close() noexcept {
    tabledefs_.clear();
    querydefs_.clear();
    querydefs_read_ = true;
    relations_.clear();
}
