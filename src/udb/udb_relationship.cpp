#include "udb/udb_relationship.h"

#include <utility>

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_compare.h"

udb_relationship::udb_relationship(std::u16string table_, std::u16string ref_table_,
                                   udb_name_list fields_, udb_name_list ref_fields_,
                                   std::u16string rule_)
    : table(std::move(table_)),
      ref_table(std::move(ref_table_)),
      rule(std::move(rule_)),
      fields(std::move(fields_)),
      ref_fields(std::move(ref_fields_)) {}

bool udb_relationships::is_acceptable_name(std::u16string_view name) const {
    TK_WTRACE(1, u"udb_relationships::is_acceptable_name(%s)", std::u16string(name).c_str());
    for (const udb_relationship& relationship : relationships_) {
        if (udb_equal_ignore_case(relationship.name, name)) {
            return false;
        }
    }
    return true;
}

const udb_relationship& udb_relationships::get_index(std::u16string_view name) const {
    TK_WTRACE(1, u"udb_relationships::get_index(%s)", std::u16string(name).c_str());
    for (const udb_relationship& relationship : relationships_) {
        if (udb_equal_ignore_case(relationship.name, name)) {
            return relationship;
        }
    }
    throw tk_mail_assertion("udb_rel", 122);
}

std::u16string udb_relationships::gen_relship_name(const udb_relationship& relationship) const {
    TK_TRACE(1, "udb_relationships::gen_relship_name");
    std::u16string name = u"FK_" + relationship.ref_table + u"_" + relationship.table;
    static constexpr char16_t suffixes[] = {u'_', u'1', u'_', u'2', u'_', u'3'};
    std::size_t next = 0;
    // Each step takes a name out of play, so this ends within size() + 1 steps.
    while (!is_acceptable_name(name)) {
        TK_WTRACE(2, u"%s is not acceptable as a FK name", name.c_str());
        name += suffixes[next];
        next = (next + 1) % std::size(suffixes);
    }
    return name;
}
