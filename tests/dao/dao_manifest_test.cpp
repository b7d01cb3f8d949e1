// Every Access fixture read through dao_engine and dao_database, compared with its manifest:
// the tables listed, each column's description (type, size, required, identity, default
// after cleaning and parsing), each index, every row of the small tables value by value,
// and the relationships of relations.mdb with their generated names.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "dao/dao_recordset.h"
#include "dao_test_support.h"

namespace {

using nlohmann::json;

struct column_kind {
    VARTYPE vartype;
    bool date_or_guid;
};

// The value type each Access type is described with.
const std::map<std::string, column_kind>& access_types() {
    static const std::map<std::string, column_kind> types{
        {"AutoNumber", {VT_I4, false}},   {"Yes/No", {VT_BOOL, false}},
        {"Byte", {VT_UI1, false}},        {"Integer", {VT_I2, false}},
        {"Long Integer", {VT_I4, false}}, {"Currency", {VT_CY, false}},
        {"Single", {VT_R4, false}},       {"Double", {VT_R8, false}},
        {"Date/Time", {VT_DATE, true}},   {"Binary", {VT_BLOB, false}},
        {"Text", {VT_BSTR, false}},       {"OLE Object", {VT_BLOB, false}},
        {"Memo", {VT_BSTR, false}},       {"Replication ID", {VT_BLOB, true}},
        {"Decimal", {VT_DECIMAL, false}}, {"Hyperlink", {VT_BSTR, false}},
        {"Large Number", {VT_I8, false}},
    };
    return types;
}

// The default each stored DefaultValue text must give, by Access type: the value type and
// its text (ole_variant::to_string), or VT_EMPTY for none.
struct default_case {
    const char* access_type;
    const char* stored;  // nullptr: no DefaultValue property
    VARTYPE vartype;
    const char* text;
};

const default_case default_cases[] = {
    {"Date/Time", "#2001-02-03#", VT_DATE, "2001-02-03"},
    {"Date/Time", "Date()", VT_EMPTY, ""},
    {"Date/Time", "Now()", VT_EMPTY, ""},
    {"Text", "\"abc\"", VT_BSTR, "abc"},
    {"Text", "\"it's\"", VT_BSTR, "it's"},
    {"Text", "\"France\"", VT_BSTR, "France"},
    {"Text", nullptr, VT_BSTR, ""},
    {"Memo", nullptr, VT_BSTR, ""},
    {"Hyperlink", nullptr, VT_BSTR, ""},
    {"Yes/No", "Yes", VT_BOOL, "1"},
    {"Yes/No", "True", VT_BOOL, "1"},
    {"Yes/No", "No", VT_BOOL, "0"},
    {"Long Integer", "5", VT_I4, "5"},
    {"Long Integer", "05", VT_I4, "5"},
    // Access evaluates =5 to 5; the plain parse would have made it 0.
    {"Long Integer", "=5", VT_I4, "5"},
    {"Integer", " 7", VT_I2, "7"},
    {"Integer", "0", VT_I2, "0"},
    {"Integer", "1", VT_I2, "1"},
    {"Single", "0", VT_R4, "0.000000e+00"},
    {"Double", "1.5", VT_R8, "1.500000000000000e+00"},
    {"Double", "0.00", VT_R8, "0.000000000000000e+00"},
    {"Currency", "0", VT_CY, "0"},
    {"Currency", "1,5", VT_CY, "1.5"},
    {"Decimal", "12.345", VT_DECIMAL, "12.345"},
};

const default_case* find_default_case(const std::string& access_type,
                                      const std::optional<std::string>& stored) {
    for (const auto& c : default_cases) {
        if (access_type != c.access_type) {
            continue;
        }
        if (!stored ? c.stored == nullptr : c.stored != nullptr && *stored == c.stored) {
            return &c;
        }
    }
    return nullptr;
}

// The manifest's text of a value, by the conventions of the manifests.
std::string manifest_text(const ole_variant& value, const std::string& access_type) {
    switch (value.vartype()) {
        case VT_CY:
            return dao_test::currency_text(value.get_cy());
        case VT_DECIMAL:
            return dao_test::decimal_text(value.get_decimal());
        case VT_I8:
            return std::to_string(value.get_i8());
        case VT_DATE:
            return dao_test::date_text(value.calendar());
        case VT_BSTR:
            return dao_test::utf8(value.get_wstring());
        case VT_UI1_ARRAY: {
            const auto& bytes = value.get_array();
            if (access_type == "Replication ID") {
                return bytes.size() == 16 ? dao_test::guid_text(bytes.data()) : "bad GUID size";
            }
            return dao_test::hex(bytes.data(), bytes.size());
        }
        default:
            return "unexpected type " + std::to_string(value.vartype());
    }
}

void expect_value(const ole_variant& value, const json& expected, const std::string& access_type,
                  const std::string& where) {
    SCOPED_TRACE(where);
    if (expected.is_null()) {
        EXPECT_EQ(value.vartype(), VT_NULL);
    } else if (expected.is_boolean()) {
        ASSERT_EQ(value.vartype(), VT_BOOL);
        EXPECT_EQ(value.get_bool(), expected.get<bool>() ? VARIANT_TRUE : VARIANT_FALSE);
    } else if (expected.is_number()) {
        switch (value.vartype()) {
            case VT_UI1:
                EXPECT_EQ(std::to_string(value.get_ui1()), json_text(expected));
                break;
            case VT_I2:
                EXPECT_EQ(std::to_string(value.get_i2()), json_text(expected));
                break;
            case VT_I4:
                EXPECT_EQ(std::to_string(value.get_i4()), json_text(expected));
                break;
            case VT_R4:
                EXPECT_EQ(static_cast<double>(value.get_r4()), expected.get<double>());
                break;
            case VT_R8:
                EXPECT_EQ(value.get_r8(), expected.get<double>());
                break;
            default:
                ADD_FAILURE() << "number read as type " << value.vartype();
        }
    } else if (expected.is_string()) {
        EXPECT_EQ(manifest_text(value, access_type), expected.get<std::string>());
    } else {
        ADD_FAILURE() << "unexpected manifest value";
    }
}

class dao_manifest : public ::testing::TestWithParam<const char*> {
  protected:
    dao_test::scratch_dir scratch_;
};

TEST_P(dao_manifest, tables_columns_indexes_and_rows_equal_the_manifest) {
    const std::string file = GetParam();
    const manifest expected = dao_test::manifest_of(file);
    auto engine = dao_test::make_engine();
    auto database = engine->open_db(dao_test::wide(access_fixture(file)), 1, u"");

    std::vector<std::string> expected_tables;
    for (const manifest_table& table : expected.tables) {
        expected_tables.push_back(table.name);
    }
    std::vector<std::string> listed;
    for (const auto& name : database->tables()) {
        listed.push_back(dao_test::utf8(name));
    }
    std::sort(expected_tables.begin(), expected_tables.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected_tables);

    for (const manifest_table& table : expected.tables) {
        SCOPED_TRACE(file + " " + table.name);
        auto recordset = database->get_table(dao_test::wide(table.name), udb_open_read);
        ASSERT_NE(recordset, nullptr);
        EXPECT_FALSE(recordset->is_query());
        EXPECT_EQ(recordset->record_count(), table.row_count);

        const auto& columns = table.columns;
        const udb_schema& schema = recordset->schema();
        ASSERT_EQ(schema.size(), columns.size());
        std::vector<std::string> access_type_of;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const manifest_column& column = columns[i];
            const t_ftd& field = schema[i];
            const std::string& access_type = column.access_type;
            access_type_of.push_back(access_type);
            SCOPED_TRACE(column.name + " (" + access_type + ")");
            EXPECT_EQ(dao_test::utf8(field.name), column.name);
            const auto kind = access_types().find(access_type);
            ASSERT_NE(kind, access_types().end());
            EXPECT_EQ(field.vartype, kind->second.vartype);
            EXPECT_EQ(static_cast<std::int64_t>(field.size), column.size);
            EXPECT_EQ(field.b_not_null, column.required);
            EXPECT_EQ(field.b_identity, column.auto_number);
            std::int32_t detail = kind->second.date_or_guid ? 1 : 0;
            if (access_type == "Decimal") {
                detail = column.precision * 256 + column.scale;
            }
            EXPECT_EQ(field.type_detail, detail);

            const default_case* wanted = find_default_case(access_type, column.default_value);
            if (wanted == nullptr) {
                EXPECT_EQ(field.def_value.vartype(), VT_EMPTY)
                    << "default " << column.default_value.value_or("");
            } else {
                EXPECT_EQ(field.def_value.vartype(), wanted->vartype);
                EXPECT_EQ(field.def_value.to_string(), wanted->text);
            }
        }

        ASSERT_EQ(recordset->indexes().size(), table.indexes.size());
        for (const manifest_index& index : table.indexes) {
            const udb_index& read = recordset->indexes().get_index(dao_test::wide(index.name));
            SCOPED_TRACE("index " + index.name);
            EXPECT_EQ(read.b_primary, index.primary);
            EXPECT_EQ(read.b_unique, index.unique);
            std::vector<std::string> fields;
            for (const auto& name : read.fields) {
                fields.push_back(dao_test::utf8(name));
            }
            std::vector<std::string> expected_fields;
            for (const manifest_index_column& column : index.columns) {
                expected_fields.push_back(column.name);
            }
            EXPECT_EQ(fields, expected_fields);
        }

        if (!table.rows) {
            continue;
        }
        const json& rows = *table.rows;
        recordset->reset();
        std::size_t row = 0;
        while (!recordset->is_eof()) {
            udb_record* record = recordset->get_item();
            ASSERT_NE(record, nullptr);
            ASSERT_LT(row, rows.size()) << "more rows than the manifest";
            ASSERT_EQ(record->size(), columns.size());
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const udb_field& value = (*record)[i];
                EXPECT_EQ(value.get_vartype(), schema[i].vartype);
                expect_value(value, rows[row].at(columns[i].name), access_type_of[i],
                             "row " + std::to_string(row + 1) + " " + columns[i].name);
            }
            recordset->next();
            ++row;
        }
        EXPECT_EQ(row, rows.size());
    }
}

INSTANTIATE_TEST_SUITE_P(fixtures, dao_manifest,
                         ::testing::Values("types.mdb", "types2007.accdb", "types2016.accdb",
                                           "defaults.mdb", "indexes.mdb", "names.mdb",
                                           "relations.mdb", "rows.mdb", "linked.mdb",
                                           "linked_target.mdb", "demo.mdb", "big.mdb"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(dao_relationships, relations_mdb_gives_one_foreign_key_per_relationship_with_its_name) {
    dao_test::scratch_dir scratch;
    auto engine = dao_test::make_engine();
    auto database = engine->open_db(dao_test::wide(access_fixture("relations.mdb")), 1, u"");
    const udb_relationships& read = database->relationships();
    struct expected_fk {
        const char* name;
        const char* table;
        const char* ref_table;
        std::vector<std::u16string> fields;
        std::vector<std::u16string> ref_fields;
    };
    // In the order of the Access names; the second Customers-Orders key is lengthened.
    const std::vector<expected_fk> expected{
        {"FK_Customers_Orders", "Orders", "Customers", {u"CustomerID"}, {u"CustomerID"}},
        {"FK_Customers_Orders_", "Orders", "Customers", {u"BillToAccountNo"}, {u"AccountNo"}},
        {"FK_Orders_OrderLines", "OrderLines", "Orders", {u"OrderID"}, {u"OrderID"}},
        {"FK_Products_OrderLines",
         "OrderLines",
         "Products",
         {u"Maker", u"Code"},
         {u"Maker", u"Code"}},
    };
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(dao_test::utf8(read[i].name), expected[i].name);
        EXPECT_EQ(dao_test::utf8(read[i].table), expected[i].table);
        EXPECT_EQ(dao_test::utf8(read[i].ref_table), expected[i].ref_table);
        EXPECT_EQ(read[i].fields, expected[i].fields);
        EXPECT_EQ(read[i].ref_fields, expected[i].ref_fields);
    }
}

TEST(dao_relationships, modes_0x21_and_0x61_read_none) {
    dao_test::scratch_dir scratch;
    auto engine = dao_test::make_engine();
    for (const std::int32_t mode : {0x21, 0x61}) {
        auto database = engine->open_db(dao_test::wide(access_fixture("relations.mdb")), mode, u"");
        EXPECT_TRUE(database->relationships().empty()) << mode;
        EXPECT_EQ(database->tables().size(), 4u);
    }
}

}  // namespace
