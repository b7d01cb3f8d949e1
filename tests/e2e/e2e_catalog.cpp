#include "e2e_catalog.h"

std::string sql_literal(const std::string& text) {
    std::string literal = "'";
    for (const char c : text) {
        literal += c;
        if (c == '\'') {
            literal += '\'';
        }
    }
    return literal + "'";
}

std::string sql_table(const std::string& schema, const std::string& table) {
    auto quoted = [](const std::string& name) {
        std::string text = "\"";
        for (const char c : name) {
            text += c;
            if (c == '"') {
                text += '"';
            }
        }
        return text + "\"";
    };
    return quoted(schema) + "." + quoted(table);
}

std::vector<std::string> catalog_tables(odbc_session& session, const std::string& schema) {
    const db_result result =
        session.query("SELECT TABNAME FROM SYSCAT.TABLES WHERE TABSCHEMA = " + sql_literal(schema) +
                      " AND TYPE = 'T' ORDER BY TABNAME");
    std::vector<std::string> names;
    for (const db_row& row : result.rows) {
        names.push_back(row[0].text_value);
    }
    return names;
}

std::vector<catalog_column> catalog_columns(odbc_session& session, const std::string& schema,
                                            const std::string& table) {
    const db_result result = session.query(
        "SELECT COLNAME, TYPENAME, LENGTH, SCALE, CODEPAGE, NULLS, \"DEFAULT\", IDENTITY "
        "FROM SYSCAT.COLUMNS WHERE TABSCHEMA = " +
        sql_literal(schema) + " AND TABNAME = " + sql_literal(table) + " ORDER BY COLNO");
    std::vector<catalog_column> columns;
    for (const db_row& row : result.rows) {
        catalog_column column;
        column.name = row[0].text_value;
        column.type_name = row[1].text_value;
        column.length = row[2].integer_value;
        column.scale = row[3].integer_value;
        column.code_page = row[4].integer_value;
        column.nullable = row[5].text_value == "Y";
        if (!row[6].is_null()) {
            column.default_text = row[6].text_value;
        }
        column.identity = row[7].text_value == "Y";
        columns.push_back(std::move(column));
    }
    return columns;
}

index_set catalog_indexes(odbc_session& session, const std::string& schema,
                          const std::string& table) {
    const db_result result = session.query(
        "SELECT UNIQUERULE, COLNAMES FROM SYSCAT.INDEXES WHERE TABSCHEMA = " + sql_literal(schema) +
        " AND TABNAME = " + sql_literal(table));
    index_set indexes;
    for (const db_row& row : result.rows) {
        indexes.insert(row[0].text_value + row[1].text_value);
    }
    return indexes;
}

std::int64_t row_count(odbc_session& session, const std::string& schema, const std::string& table) {
    return session.scalar("SELECT COUNT(*) FROM " + sql_table(schema, table));
}
