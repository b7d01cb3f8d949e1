// Every Access fixture (but the big one) converted whole by MRVAGENT into db2lite, and
// compared with its manifest: names, types, NOT NULL, defaults, keys and indexes in
// SYSCAT, row counts, every value of every row, and identity columns that go on above the
// largest key.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "e2e_agent.h"
#include "e2e_catalog.h"
#include "e2e_expectations.h"
#include "e2e_names.h"
#include "support_manifest.h"
#include "tk/text/tk_utf.h"

namespace {

// A row DB2 refuses by its own rules and the agent reports, by table and 1-based record.
struct refused_row {
    std::string table;
    int record;
};

struct fixture_case {
    std::string file;
    std::string schema;
    std::vector<refused_row> refused;
    friend void PrintTo(const fixture_case& c, std::ostream* os) { *os << c.file; }
};

std::string stem(const std::string& file) {
    return file.substr(0, file.rfind('.'));
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The line after each "Error:", up to the end of its context ("Table, record #8").
std::vector<std::string> error_contexts(const std::string& out) {
    std::vector<std::string> contexts;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line == "Error:" && std::getline(in, line)) {
            contexts.push_back(line.substr(0, line.find(": ")));
        }
    }
    return contexts;
}

std::vector<std::string> in_code_unit_order(std::vector<std::string> names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return tk_utf8_to_utf16(a) < tk_utf8_to_utf16(b);
    });
    return names;
}

class fixture_conversion_test : public ::testing::TestWithParam<fixture_case> {
  protected:
    void check_columns(const manifest_table& table, const std::string& db2_table) {
        const std::vector<catalog_column> landed =
            catalog_columns(destination_.session(), schema(), db2_table);
        ASSERT_EQ(landed.size(), table.columns.size());
        for (std::size_t i = 0; i < landed.size(); ++i) {
            const manifest_column& source = table.columns[i];
            const catalog_column& column = landed[i];
            SCOPED_TRACE(table.name + "." + source.name);
            EXPECT_EQ(column.name, column_name(table, source.name));
            const db2_column_type type = expected_column_type(source);
            EXPECT_EQ(column.type_name, type.type_name);
            EXPECT_EQ(column.length, type.length);
            EXPECT_EQ(column.scale, type.scale);
            if (type.type_name == "VARCHAR") {
                EXPECT_EQ(column.code_page == 0, type.bit_data);
            }
            EXPECT_EQ(column.nullable, !expected_not_null(table, source, true));
            EXPECT_EQ(column.identity, source.auto_number);
            EXPECT_EQ(canonical_default(source, column.default_text), expected_default(source));
        }
    }

    void check_indexes(const manifest_table& table, const std::string& db2_table) {
        const index_set expected = expected_indexes(
            table, [&](const std::string& column) { return column_name(table, column); });
        EXPECT_EQ(catalog_indexes(destination_.session(), schema(), db2_table), expected)
            << table.name;
    }

    void check_rows(const manifest_table& table, const std::string& db2_table) {
        std::set<int> refused;
        for (const refused_row& row : GetParam().refused) {
            if (row.table == table.name) {
                refused.insert(row.record);
            }
        }
        EXPECT_EQ(row_count(destination_.session(), schema(), db2_table),
                  table.row_count - static_cast<std::int64_t>(refused.size()))
            << table.name;
        if (!table.rows) {
            return;
        }
        std::string select = "SELECT ";
        for (const manifest_column& column : table.columns) {
            select += (&column == &table.columns.front() ? "\"" : ", \"") +
                      column_name(table, column.name) + "\"";
        }
        select += " FROM " + sql_table(schema(), db2_table);
        const db_result landed = destination_.session().query(select);

        std::multiset<std::string> landed_rows;
        for (const db_row& row : landed.rows) {
            std::string text;
            for (std::size_t i = 0; i < row.size(); ++i) {
                text += table.columns[i].name + "=" + landed_value(table.columns[i], row[i]) + "\n";
            }
            landed_rows.insert(text);
        }
        int record = 0;
        int missing = 0;
        for (const nlohmann::json& row : *table.rows) {
            ++record;
            if (refused.count(record) != 0) {
                continue;
            }
            std::string text;
            for (const manifest_column& column : table.columns) {
                text += column.name + "=" + expected_value(column, row.at(column.name)) + "\n";
            }
            const auto found = landed_rows.find(text);
            if (found != landed_rows.end()) {
                landed_rows.erase(found);
            } else if (++missing <= 3) {
                ADD_FAILURE() << table.name << ", record " << record << " did not land as\n"
                              << text.substr(0, 2000);
            }
        }
        EXPECT_EQ(missing, 0) << table.name;
        for (auto it = landed_rows.begin(); it != landed_rows.end() && missing <= 3; ++it) {
            ADD_FAILURE() << table.name << ": a row that is not in the source:\n"
                          << it->substr(0, 2000);
        }
    }

    // A row added in DB2 takes the next key above the largest one the source had.
    void check_identity(const manifest_table& table, const std::string& db2_table) {
        const manifest_column* key = table.auto_number_column();
        if (key == nullptr || !table.rows) {
            return;
        }
        for (const manifest_column& column : table.columns) {
            if (&column != key && expected_not_null(table, column, true) &&
                !expected_default(column)) {
                return;
            }
        }
        std::int64_t largest = 0;
        for (const nlohmann::json& row : *table.rows) {
            largest = std::max<std::int64_t>(largest, row.at(key->name).get<std::int64_t>());
        }
        const std::string name = "\"" + column_name(table, key->name) + "\"";
        destination_.session().execute("INSERT INTO " + sql_table(schema(), db2_table) + " (" +
                                       name + ") VALUES (DEFAULT)");
        EXPECT_EQ(destination_.session().scalar("SELECT MAX(" + name + ") FROM " +
                                                sql_table(schema(), db2_table)),
                  largest + 1)
            << table.name;
    }

    std::string column_name(const manifest_table& table, const std::string& column) const {
        return expected_column_name(GetParam().file, table.name, column);
    }
    std::string schema() const { return GetParam().schema; }

    agent_destination destination_;
};

TEST_P(fixture_conversion_test, lands_as_its_manifest_says) {
    const fixture_case& c = GetParam();
    const manifest source = read_manifest(fixture_path(stem(c.file) + ".json"));
    std::vector<std::string> names;
    for (const manifest_table& table : source.tables) {
        names.push_back(table.name);
    }
    const process_result result =
        destination_.convert({"--src=" + fixture_path(c.file), "--schema=" + c.schema,
                              "--tab_file=" + destination_.table_list("tables.txt", names)});
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");

    // Progress: the database, then every table in name order with its row count.
    std::vector<std::string> progress = {"Converting database " + fixture_path(c.file) + "(" +
                                         std::to_string(names.size()) + " tables)"};
    for (const std::string& name : in_code_unit_order(names)) {
        progress.push_back("Converting table " + name + "(" +
                           std::to_string(source.table(name).row_count) + " records)");
    }
    EXPECT_EQ(lines_starting(result.out, "Converting "), progress);
    std::vector<std::string> refusals;
    for (const refused_row& row : c.refused) {
        refusals.push_back(row.table + ", record #" + std::to_string(row.record));
    }
    EXPECT_EQ(error_contexts(result.out), refusals) << result.out;

    std::vector<std::string> db2_names;
    for (const std::string& name : names) {
        db2_names.push_back(expected_table_name(c.file, name));
    }
    std::sort(db2_names.begin(), db2_names.end());
    EXPECT_EQ(catalog_tables(destination_.session(), c.schema), db2_names);

    for (const manifest_table& table : source.tables) {
        const std::string db2_table = expected_table_name(c.file, table.name);
        check_columns(table, db2_table);
        check_indexes(table, db2_table);
        check_rows(table, db2_table);
        check_identity(table, db2_table);
    }
}

INSTANTIATE_TEST_SUITE_P(
    fixtures, fixture_conversion_test,
    ::testing::Values(
        fixture_case{"defaults.mdb", "DEFAULTS", {}}, fixture_case{"demo.mdb", "DEMO", {}},
        // UX_Serial is unique and holds NULL in two rows, as Access allows:
        // its DB2 index excludes NULL keys and every row lands.
        fixture_case{"indexes.mdb", "INDEXES", {}}, fixture_case{"linked.mdb", "LINKED", {}},
        fixture_case{"linked_target.mdb", "LINKED_TARGET", {}},
        fixture_case{"names.mdb", "NAMES", {}}, fixture_case{"relations.mdb", "RELATIONS", {}},
        fixture_case{"rows.mdb", "ROWS", {}}, fixture_case{"types.mdb", "TYPES", {}},
        fixture_case{"types2007.accdb", "TYPES2007", {}},
        fixture_case{"types2016.accdb", "TYPES2016", {}}),
    [](const auto& info) { return stem(info.param.file); });

}  // namespace
