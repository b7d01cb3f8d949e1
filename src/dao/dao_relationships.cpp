#include "dao/dao_relationships.h"

#include <algorithm>

#include "dao/sql/common/jet_sql_collation.h"
#include "ole/ole_text_compare.h"
#include "tk/tk_trace_log.h"

void dao_add_relationships(std::vector<dao_relationship_row> rows, udb_relationships& out) {
    const jet_sql_collator collator;
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const dao_relationship_row& a, const dao_relationship_row& b) {
                         return collator.compare(a.relationship, b.relationship) < 0;
                     });

    std::u16string current;
    std::u16string table;
    std::u16string ref_table;
    udb_name_list fields;
    udb_name_list ref_fields;
    auto finish = [&] {
        udb_relationship relationship(table, ref_table, fields, ref_fields, std::u16string());
        relationship.name = out.gen_relship_name(relationship);
        out.add(std::move(relationship));
    };
    for (const dao_relationship_row& row : rows) {
        if (!current.empty() && ole_equal_ignore_case(row.relationship, current)) {
            TK_WTRACE(2, u"'%s' is a multi-column FK", row.relationship.c_str());
        } else {
            if (!current.empty()) {
                finish();
            }
            current = row.relationship;
            table = row.object;
            ref_table = row.referenced_object;
            fields.clear();
            ref_fields.clear();
        }
        fields.push_back(row.column);
        ref_fields.push_back(row.referenced_column);
        TK_WTRACE(2, u"rels_name=%s, src=%s.%s, dest=%s.%s", row.relationship.c_str(),
                  row.object.c_str(), row.column.c_str(), row.referenced_object.c_str(),
                  row.referenced_column.c_str());
    }
    if (!current.empty()) {
        finish();
    }
}
