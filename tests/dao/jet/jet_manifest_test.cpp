// Every Access fixture read through the engine and compared with its manifest: tables,
// columns, indexes and, where the manifest lists them, every row value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dao/jet/jet_engine.h"
#include "dao_test_manifest_text.h"
#include "support_fixtures.h"
#include "support_manifest.h"
#include "tk/text/tk_utf.h"

namespace {

std::string utf8(const std::u16string& text) {
    return tk_utf16_to_utf8(text);
}

std::int16_t dao_type_of(const std::string& jackcess_type) {
    static const std::map<std::string, std::int16_t> types = {
        {"BOOLEAN", 1}, {"BYTE", 2},     {"INT", 3},     {"LONG", 4},
        {"MONEY", 5},   {"FLOAT", 6},    {"DOUBLE", 7},  {"SHORT_DATE_TIME", 8},
        {"BINARY", 9},  {"TEXT", 10},    {"OLE", 11},    {"MEMO", 12},
        {"GUID", 15},   {"NUMERIC", 20}, {"BIG_INT", 16}};
    const auto found = types.find(jackcess_type);
    return found == types.end() ? -1 : found->second;
}

// An empty text when the value equals the manifest's, else what differs.
std::string compare_value(const jet_field& field, const ole_variant& value,
                          const nlohmann::json& expected) {
    if (expected.is_null()) {
        return value.vartype() == VT_NULL
                   ? ""
                   : "expected NULL, got type " + std::to_string(value.vartype());
    }
    std::string got;
    const std::string want = json_text(expected);
    switch (value.vartype()) {
        case VT_BOOL:
            return (value.get_bool() != 0) == expected.get<bool>() ? "" : "boolean differs";
        case VT_UI1:
            got = std::to_string(value.get_ui1());
            break;
        case VT_I2:
            got = std::to_string(value.get_i2());
            break;
        case VT_I4:
            got = std::to_string(value.get_i4());
            break;
        case VT_I8:
            got = std::to_string(value.get_i8());
            break;
        case VT_CY:
            got = dao_test::currency_text(value.get_cy());
            break;
        case VT_DECIMAL:
            got = dao_test::decimal_text(value.get_decimal());
            break;
        case VT_R4:
            return static_cast<double>(value.get_r4()) == expected.get<double>()
                       ? ""
                       : "single differs: " + std::to_string(value.get_r4()) + " vs " + want;
        case VT_R8:
            return value.get_r8() == expected.get<double>() ? "" : "double differs: " + want;
        case VT_DATE:
            got = dao_test::date_text(value.calendar());
            break;
        case VT_BSTR:
            got = utf8(value.get_wstring());
            break;
        case VT_UI1_ARRAY: {
            const ole_byte_array& bytes = value.get_array();
            got = field.type() == jet_dao_type::guid ? dao_test::guid_text(bytes.data())
                                                     : dao_test::hex(bytes.data(), bytes.size());
            break;
        }
        default:
            return "unexpected type " + std::to_string(value.vartype());
    }
    if (got == want) {
        return "";
    }
    return "got '" + got.substr(0, 80) + "' want '" + want.substr(0, 80) + "'";
}

class manifest_case : public ::testing::TestWithParam<std::string> {};

TEST_P(manifest_case, tables_columns_indexes_and_rows_equal_the_manifest) {
    const manifest expected_file = read_manifest(access_fixture(GetParam() + ".json"));
    auto engine = jet_engine::create(3);
    auto database = engine->open_database(access_fixture(expected_file.file), false, true, u"");

    std::vector<std::string> listed;
    for (const auto& table : database->tabledefs()) {
        if (!table->is_system() && !table->is_linked()) {
            listed.push_back(utf8(table->name()));
        }
    }
    std::vector<std::string> expected_tables;
    for (const manifest_table& table : expected_file.tables) {
        expected_tables.push_back(table.name);
    }
    std::sort(listed.begin(), listed.end());
    std::sort(expected_tables.begin(), expected_tables.end());
    EXPECT_EQ(listed, expected_tables);

    for (const manifest_table& expected : expected_file.tables) {
        SCOPED_TRACE(expected.name);
        const jet_tabledef& table = database->tabledef(tk_utf8_to_utf16(expected.name));
        EXPECT_EQ(table.attributes(), 0u);
        EXPECT_EQ(table.record_count(), expected.row_count);

        const auto& columns = expected.columns;
        const auto& fields = table.fields();
        ASSERT_EQ(fields.size(), columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const manifest_column& column = columns[i];
            const jet_field& field = fields[i];
            SCOPED_TRACE(column.name);
            EXPECT_EQ(utf8(field.name()), column.name);
            EXPECT_EQ(field.type(), dao_type_of(column.jackcess_type));
            EXPECT_EQ(static_cast<std::int64_t>(field.size()), column.size);
            EXPECT_EQ(field.required(), column.required);
            EXPECT_EQ((field.attributes() & jet_field_attribute::auto_increment) != 0,
                      column.auto_number);
            EXPECT_EQ((field.attributes() & jet_field_attribute::hyperlink) != 0, column.hyperlink);
            EXPECT_EQ(utf8(field.default_value()), column.default_value.value_or(""));
            if (column.access_type == "Decimal") {
                EXPECT_EQ(field.precision(), column.precision);
                EXPECT_EQ(field.scale(), column.scale);
            }
        }

        const auto& actual_indexes = table.indexes();
        ASSERT_EQ(actual_indexes.size(), expected.indexes.size());
        for (const manifest_index& index : expected.indexes) {
            SCOPED_TRACE(index.name);
            const auto found =
                std::find_if(actual_indexes.begin(), actual_indexes.end(),
                             [&](const jet_index& i) { return utf8(i.name) == index.name; });
            ASSERT_NE(found, actual_indexes.end());
            EXPECT_EQ(found->primary, index.primary);
            EXPECT_EQ(found->unique, index.unique);
            EXPECT_EQ(found->foreign, index.foreign);
            EXPECT_EQ(found->ignore_nulls, index.ignore_nulls);
            EXPECT_EQ(found->required, index.required);
            ASSERT_EQ(found->fields.size(), index.columns.size());
            for (std::size_t k = 0; k < index.columns.size(); ++k) {
                EXPECT_EQ(utf8(found->fields[k].name), index.columns[k].name);
                EXPECT_EQ(found->fields[k].descending, index.columns[k].descending);
            }
        }

        auto recordset = database->open_recordset(table.name());
        if (!expected.rows) {
            // Rows not listed: the scan must still yield every row the table counts.
            std::int64_t count = 0;
            for (; !recordset->eof(); recordset->move_next()) {
                ++count;
            }
            EXPECT_EQ(count, table.record_count());
            continue;
        }
        const nlohmann::json& rows = *expected.rows;
        std::size_t row = 0;
        int mismatches = 0;
        for (; !recordset->eof(); recordset->move_next(), ++row) {
            ASSERT_LT(row, rows.size());
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const std::string difference =
                    compare_value(fields[i], recordset->value(i), rows[row].at(columns[i].name));
                if (!difference.empty() && ++mismatches < 20) {
                    ADD_FAILURE() << "row " << row << " " << columns[i].name << ": " << difference;
                }
            }
        }
        EXPECT_EQ(row, rows.size());
        EXPECT_EQ(mismatches, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(fixtures, manifest_case,
                         ::testing::Values("types", "types2007", "types2016", "defaults", "indexes",
                                           "names", "relations", "rows", "linked", "linked_target",
                                           "demo", "big"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
