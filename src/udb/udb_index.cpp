#include "udb/udb_index.h"

#include <utility>

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_compare.h"

udb_index::udb_index(std::u16string name_, bool b_unique_, bool b_primary_, udb_name_list fields_)
    : name(std::move(name_)),
      b_unique(b_unique_),
      b_primary(b_primary_),
      fields(std::move(fields_)) {}

bool udb_index::consists_of_fields(const udb_name_list& field_names) const {
    TK_WTRACE(1, u"udb_index(%s)::consists_of_fields", name.c_str());
    if (field_names.size() > fields.size()) {
        return false;
    }
    for (std::size_t i = 0; i < field_names.size(); ++i) {
        if (!udb_equal_ignore_case(field_names[i], fields[i])) {
            return false;
        }
    }
    return true;
}

bool udb_indexes::is_acceptable_name(std::u16string_view name) const {
    TK_WTRACE(1, u"udb_indexes::is_acceptable_name(%s)", std::u16string(name).c_str());
    for (const udb_index& index : indexes_) {
        if (udb_equal_ignore_case(index.name, name)) {
            return false;
        }
    }
    return true;
}

const udb_index& udb_indexes::get_index(std::u16string_view name) const {
    TK_WTRACE(1, u"udb_indexes::get_index(%s)", std::u16string(name).c_str());
    for (const udb_index& index : indexes_) {
        if (udb_equal_ignore_case(index.name, name)) {
            return index;
        }
    }
    throw tk_mail_assertion("..\\UDB/udb_idx", 126);
}

bool udb_indexes::is_idx_field(std::u16string_view column, bool primary_only) const {
    TK_WTRACE(1, u"udb_indexes::is_idx_field(%s)", std::u16string(column).c_str());
    for (const udb_index& index : indexes_) {
        if (primary_only && !index.b_primary) {
            continue;
        }
        for (const std::u16string& field : index.fields) {
            if (field == column) {
                TK_TRACE(1, "index field");
                return true;
            }
        }
    }
    TK_TRACE(1, "non-index field");
    return false;
}

bool udb_indexes::has_index_on_fields(const udb_name_list& field_names) const {
    TK_TRACE(1, "udb_indexes::has_index_on_fields");
    for (const udb_index& index : indexes_) {
        if (index.consists_of_fields(field_names)) {
            return true;
        }
    }
    return false;
}
