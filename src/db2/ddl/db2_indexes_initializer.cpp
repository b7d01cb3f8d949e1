#include "db2/ddl/db2_indexes_initializer.h"

#include <utility>

#include "db2/cli/db2_connection.h"
#include "db2/ddl/db2_types.h"
#include "db2/names/db2_in_validator.h"
#include "db2/names/db2_sql_name.h"
#include "tk/text/tk_string.h"
#include "tk/tk_trace_log.h"

db2_indexes_initializer::db2_indexes_initializer(std::u16string table,
                                                 const udb_schema& destination,
                                                 const udb_indexes& source,
                                                 const t_names_map& columns, bool uppercase,
                                                 db2_in_validator& index_names)
    : uppercase_(uppercase),
      table_(uppercase ? tk_wstring::to_upper(table) : std::move(table)),
      destination_(destination),
      columns_(columns),
      validator_(index_names) {
    TK_TRACE(2, "db2_in_validator::ctor");
    for (const udb_index& index : source) {
        validator_.add_used_name(index.name);
    }
    for (const udb_index& index : source) {
        if (index.b_primary) {
            choose(index);
        }
    }
    for (const udb_index& index : source) {
        if (!index.b_primary) {
            choose(index);
        }
    }
}

void db2_indexes_initializer::choose(const udb_index& index) {
    const bool acceptable = validator_.is_acceptable(index.name);
    std::u16string name = acceptable ? index.name : validator_.get_safe_name(index.name);
    if (uppercase_) {
        name = tk_wstring::to_upper(name);
    }
    udb_name_list fields;
    fields.reserve(index.fields.size());
    bool nullable_key = false;
    for (const std::u16string& source_field : index.fields) {
        const std::u16string column = columns_.get_mapped_name(source_field, false);
        const t_ftd& field = destination_.find_field(column);
        TK_TRACE(1, "db2_indexes_initializer::can_be_part_of_index");
        TK_TRACE(1, "GOT FIELD: vt=%d, size=%d", static_cast<int>(field.vartype),
                 static_cast<int>(field.size));
        if (db2_cannot_be_indexed(field.vartype, field.size)) {
            TK_WTRACE(2, u"Field '%s' cannot be part of index", field.name.c_str());
            return;
        }
        nullable_key = nullable_key || !field.b_not_null;
        fields.push_back(field.name);
    }
    if (fields.empty()) {
        // Nothing DB2 could create: an index needs at least one column.
        TK_WTRACE(2, u"Index '%s' has no columns", index.name.c_str());
        return;
    }
    if (chosen_.has_index_on_fields(fields)) {
        return;
    }
    if (!acceptable) {
        TK_WTRACE(2, u"Store generated index name '%s'", name.c_str());
        validator_.add_used_name(name);
    }
    validator_.add_restricted_name(name);
    chosen_.add(udb_index(std::move(name), index.b_unique, index.b_primary, std::move(fields)));
    nullable_key_.push_back(nullable_key);
}

std::vector<std::u16string> db2_indexes_initializer::index_statements() const {
    TK_TRACE(1, "db2_indexes_initializer::build_indexes(n_indexes=%d)",
             static_cast<int>(chosen_.size()));
    std::vector<std::u16string> statements;
    statements.reserve(chosen_.size());
    for (std::size_t position = 0; position < chosen_.size(); ++position) {
        const udb_index& index = chosen_[position];
        std::u16string sql;
        if (index.b_primary) {
            sql = u"ALTER TABLE ";
            db2_append_quoted(sql, table_);
            sql += u" ADD CONSTRAINT ";
            db2_append_quoted(sql, index.name);
            sql += u" PRIMARY KEY (";
        } else {
            // The chosen name is restricted by now, so this always yields the chosen name
            // (shortened when long) with the first free counter.
            std::u16string name = validator_.is_acceptable(index.name)
                                      ? index.name
                                      : validator_.get_safe_name(index.name);
            if (uppercase_) {
                name = tk_wstring::to_upper(name);
            }
            sql = index.b_unique ? u"CREATE UNIQUE INDEX " : u"CREATE INDEX ";
            db2_append_quoted(sql, name);
            sql += u" ON ";
            db2_append_quoted(sql, table_);
            sql += u" (";
        }
        bool first = true;
        for (const std::u16string& field : index.fields) {
            const std::u16string column = uppercase_ ? tk_wstring::to_upper(field) : field;
            TK_WTRACE(1, u"Process idx.field %s", column.c_str());
            if (!first) {
                sql += u", ";
            }
            first = false;
            db2_append_quoted(sql, column);
        }
        sql += u')';
        if (index.b_unique && !index.b_primary && nullable_key_[position]) {
            sql += u" EXCLUDE NULL KEYS";
        }
        statements.push_back(std::move(sql));
    }
    return statements;
}

void db2_indexes_initializer::build_indexes(const db2_connection& connection) const {
    for (const std::u16string& sql : index_statements()) {
        TK_WTRACE(3, u"Run SQL query: %s\n", sql.c_str());
        connection.execute(sql);
    }
}
