#pragma once

// Reads a query's rows as text, one line per row, for compact expectations.

#include <cstdio>
#include <string>
#include <vector>

#include "dao/sql/common/jet_sql_convert.h"
#include "dao/sql/common/jet_sql_date.h"
#include "dao/sql/jet_sql_cursor.h"
#include "tk/text/tk_utf.h"

inline std::string jet_sql_test_cell_text(const jet_sql_value& value) {
    char buffer[64];
    switch (value.kind) {
        case jet_sql_value_kind::null:
            return "Null";
        case jet_sql_value_kind::boolean:
        case jet_sql_value_kind::integer:
            return std::to_string(value.integer);
        case jet_sql_value_kind::currency:
            return "$" + tk_utf16_to_utf8(jet_sql_currency_text(value.integer));
        case jet_sql_value_kind::real:
            std::snprintf(buffer, sizeof buffer, "%.15g", value.real);
            return buffer;
        case jet_sql_value_kind::date: {
            const jet_sql_datetime d = jet_sql_date_parts(value.real, true);
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
            std::string out = buffer;
            if (d.hour != 0 || d.minute != 0 || d.second != 0) {
                std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d", d.hour, d.minute, d.second);
                out += buffer;
            }
            return out;
        }
        case jet_sql_value_kind::text:
        case jet_sql_value_kind::decimal:
            return tk_utf16_to_utf8(value.text);
        case jet_sql_value_kind::binary:
            return "<" + std::to_string(value.bytes.size()) + " bytes>";
    }
    return "?";
}

inline std::vector<std::string> jet_sql_test_read(jet_sql_cursor& cursor) {
    std::vector<std::string> rows;
    while (cursor.next()) {
        std::string line;
        for (size_t i = 0; i < cursor.columns().size(); ++i) {
            line += (i == 0 ? "" : "|") + jet_sql_test_cell_text(cursor.value(i));
        }
        rows.push_back(line);
    }
    return rows;
}
