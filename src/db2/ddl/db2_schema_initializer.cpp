#include "db2/ddl/db2_schema_initializer.h"

#include <utility>

#include "db2/cli/db2_connection.h"
#include "db2/ddl/db2_defaults.h"
#include "db2/ddl/db2_types.h"
#include "db2/names/db2_sql_name.h"
#include "tk/text/tk_string.h"
#include "tk/tk_trace_log.h"

db2_schema_initializer::db2_schema_initializer(std::u16string table, const udb_schema& source,
                                               const udb_indexes& indexes, bool uppercase)
    : table_(uppercase ? tk_wstring::to_upper(table) : std::move(table)),
      uppercase_(uppercase),
      validator_(source),
      indexes_(indexes),
      source_(source) {
    for (const t_ftd* field : source_) {
        add_column(*field);
    }
    TK_TRACE(1, "db2_schema_initializer::ctor");
}

void db2_schema_initializer::add_column(const t_ftd& source) {
    std::u16string name =
        validator_.is_acceptable(source.name) ? source.name : validator_.get_safe_name(source.name);
    if (uppercase_) {
        name = tk_wstring::to_upper(name);
    }
    bool not_null = source.b_identity || source.b_not_null;
    if (!not_null && indexes_.is_idx_field(source.name, true)) {
        TK_TRACE(2, "Field is a part of Primary Key");
        not_null = true;
    }
    schema_.add(std::make_unique<t_ftd>(
        source.size, name, source.vartype, not_null, source.b_identity,
        source.b_identity ? ole_variant() : source.def_value, source.type_detail));
    const std::u16string source_name = uppercase_ ? tk_wstring::to_upper(source.name) : source.name;
    if (name != source_name) {
        TK_WTRACE(2, u"Store generated column name '%s'", name.c_str());
        generated_names_.push_back(name);
        validator_.add_used_name(name);
        validator_.add_mapped_pair(source_name, name);
    }
    validator_.add_restricted_name(std::move(name));
}

std::u16string db2_schema_initializer::create_table_sql() const {
    TK_TRACE(1, "db2_schema_initializer::get_init_str(n_columns=%d)",
             static_cast<int>(schema_.size()));
    std::u16string sql = u"CREATE TABLE ";
    db2_append_quoted(sql, table_);
    sql += u" (";
    bool first = true;
    for (const t_ftd* field : schema_) {
        if (!first) {
            sql += u", ";
        }
        first = false;
        db2_append_quoted(sql, field->name);
        sql += u' ';
        sql += db2_column_type(*field);
        const std::u16string def_value = make_db2_def_val(field);
        TK_WTRACE(1, u"got def value: %s", def_value.c_str());
        if (!def_value.empty() && !db2_takes_no_default(field->vartype, field->size)) {
            sql += u" DEFAULT ";
            sql += def_value;
        }
        if (!db2_is_large_object(field->vartype, field->size)) {
            if (field->b_not_null) {
                sql += u" NOT NULL";
            }
            if (field->b_identity) {
                sql += u" GENERATED ALWAYS AS IDENTITY ";
            }
        }
    }
    sql += u')';
    return sql;
}

void db2_schema_initializer::get_init_str(const db2_connection& connection) const {
    connection.execute(create_table_sql());
}
