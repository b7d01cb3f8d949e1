#include "db2/names/db2_sql_name.h"

void db2_append_quoted(std::u16string& sql, std::u16string_view name) {
    sql.push_back(u'"');
    for (const char16_t c : name) {
        if (c == u'"') {
            sql.push_back(u'"');
        }
        sql.push_back(c);
    }
    sql.push_back(u'"');
}

std::u16string db2_quoted(std::u16string_view name) {
    std::u16string sql;
    sql.reserve(name.size() + 2);
    db2_append_quoted(sql, name);
    return sql;
}

std::u16string db2_qualified(std::u16string_view schema, std::u16string_view table) {
    std::u16string sql = db2_quoted(schema);
    sql.push_back(u'.');
    db2_append_quoted(sql, table);
    return sql;
}

std::u16string db2_string_constant(std::u16string_view text) {
    std::u16string constant = u"'";
    for (const char16_t c : text) {
        constant += c;
        if (c == u'\'') {
            constant += c;
        }
    }
    constant += u"'";
    return constant;
}
