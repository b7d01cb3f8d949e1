// Every Access fixture read through the engine and compared with its manifest: tables,
// columns, indexes, relationships and, where the manifest lists them, every row value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "dao/jet_engine.h"
#include "tk/tk_utf.h"

namespace {

// A small JSON reader: enough for the manifests. Numbers keep their text so that exact
// values (Currency, Decimal, 64-bit integers) are compared as written.
struct json_value;
using json_object = std::vector<std::pair<std::string, json_value>>;
using json_array = std::vector<json_value>;

struct json_number {
    std::string text;
};

struct json_value {
    std::variant<std::nullptr_t, bool, json_number, std::string, json_array, json_object> data;

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
    bool is_bool() const { return std::holds_alternative<bool>(data); }
    bool is_number() const { return std::holds_alternative<json_number>(data); }
    bool is_string() const { return std::holds_alternative<std::string>(data); }
    bool boolean() const { return std::get<bool>(data); }
    const std::string& number() const { return std::get<json_number>(data).text; }
    const std::string& string() const { return std::get<std::string>(data); }
    const json_array& array() const { return std::get<json_array>(data); }
    const json_object& object() const { return std::get<json_object>(data); }
    const json_value& operator[](const std::string& key) const {
        static const json_value missing{nullptr};
        for (const auto& [name, value] : object()) {
            if (name == key) {
                return value;
            }
        }
        return missing;
    }
    bool has(const std::string& key) const {
        for (const auto& entry : object()) {
            if (entry.first == key) {
                return true;
            }
        }
        return false;
    }
};

class json_parser {
  public:
    explicit json_parser(std::string text) : text_(std::move(text)) {}

    json_value parse() {
        json_value value = parse_value();
        skip_space();
        if (pos_ != text_.size()) {
            throw std::runtime_error("trailing characters");
        }
        return value;
    }

  private:
    void skip_space() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }
    char peek() {
        skip_space();
        if (pos_ >= text_.size()) {
            throw std::runtime_error("unexpected end");
        }
        return text_[pos_];
    }
    void expect(char c) {
        if (peek() != c) {
            throw std::runtime_error(std::string("expected ") + c);
        }
        ++pos_;
    }
    json_value parse_value() {
        const char c = peek();
        if (c == '{') {
            ++pos_;
            json_object object;
            if (peek() == '}') {
                ++pos_;
                return {object};
            }
            for (;;) {
                std::string key = parse_string();
                expect(':');
                object.emplace_back(std::move(key), parse_value());
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                expect('}');
                return {object};
            }
        }
        if (c == '[') {
            ++pos_;
            json_array array;
            if (peek() == ']') {
                ++pos_;
                return {array};
            }
            for (;;) {
                array.push_back(parse_value());
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                expect(']');
                return {array};
            }
        }
        if (c == '"') {
            return {parse_string()};
        }
        if (text_.compare(pos_, 4, "null") == 0) {
            pos_ += 4;
            return {nullptr};
        }
        if (text_.compare(pos_, 4, "true") == 0) {
            pos_ += 4;
            return {true};
        }
        if (text_.compare(pos_, 5, "false") == 0) {
            pos_ += 5;
            return {false};
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && std::strchr("+-0123456789.eE", text_[pos_]) != nullptr) {
            ++pos_;
        }
        if (start == pos_) {
            throw std::runtime_error("bad value");
        }
        return {json_number{text_.substr(start, pos_ - start)}};
    }
    void append_utf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    std::uint32_t hex4() {
        const std::uint32_t code =
            static_cast<std::uint32_t>(std::stoul(text_.substr(pos_, 4), nullptr, 16));
        pos_ += 4;
        return code;
    }
    std::string parse_string() {
        expect('"');
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            c = text_[pos_++];
            switch (c) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    std::uint32_t code = hex4();
                    if (code >= 0xD800 && code < 0xDC00 && text_.compare(pos_, 2, "\\u") == 0) {
                        pos_ += 2;
                        const std::uint32_t low = hex4();
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    append_utf8(out, code);
                    break;
                }
                default:
                    out += c;
                    break;
            }
        }
        expect('"');
        return out;
    }

    std::string text_;
    std::size_t pos_ = 0;
};

const std::string fixtures = MRV_FIXTURES_DIR;

json_value load_manifest(const std::string& name) {
    std::ifstream in(fixtures + "/access/" + name + ".json");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return json_parser(buffer.str()).parse();
}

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

// The 96-bit magnitude of a decimal as decimal digits with the point at its scale.
std::string decimal_text(const DECIMAL& value) {
    std::uint32_t words[3] = {value.Hi32, static_cast<std::uint32_t>(value.Lo64 >> 32),
                              static_cast<std::uint32_t>(value.Lo64)};
    std::string digits;
    while (words[0] != 0 || words[1] != 0 || words[2] != 0) {
        std::uint64_t remainder = 0;
        for (auto& word : words) {
            const std::uint64_t current = (remainder << 32) | word;
            word = static_cast<std::uint32_t>(current / 10);
            remainder = current % 10;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
    }
    while (digits.size() <= value.scale) {
        digits.insert(digits.begin(), '0');
    }
    if (value.scale > 0) {
        digits.insert(digits.end() - value.scale, '.');
    }
    return (value.sign & DECIMAL_NEG ? "-" : "") + digits;
}

std::string currency_text(std::int64_t scaled) {
    const bool negative = scaled < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(scaled)
                                                  : static_cast<unsigned long long>(scaled);
    char text[64];
    std::snprintf(text, sizeof text, "%s%llu.%04llu", negative ? "-" : "", magnitude / 10000,
                  magnitude % 10000);
    return text;
}

std::string hex_text(const ole_byte_array& bytes) {
    std::string text;
    char pair[3];
    for (const auto b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::string guid_text(const ole_byte_array& b) {
    char text[64];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                  b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

std::string date_text(const SYSTEMTIME& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth,
                  t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

// An empty text when the value equals the manifest's, else what differs.
std::string compare_value(const jet_field& field, const ole_variant& value,
                          const json_value& expected) {
    if (expected.is_null()) {
        return value.vartype() == VT_NULL
                   ? ""
                   : "expected NULL, got type " + std::to_string(value.vartype());
    }
    std::string got;
    std::string want = expected.is_string()   ? expected.string()
                       : expected.is_number() ? expected.number()
                                              : "";
    switch (value.vartype()) {
        case VT_BOOL:
            return (value.get_bool() != 0) == expected.boolean() ? "" : "boolean differs";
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
            got = currency_text(value.get_cy().int64);
            break;
        case VT_DECIMAL:
            got = decimal_text(value.get_decimal());
            break;
        case VT_R4:
            return static_cast<double>(value.get_r4()) == std::strtod(want.c_str(), nullptr)
                       ? ""
                       : "single differs: " + std::to_string(value.get_r4()) + " vs " + want;
        case VT_R8:
            return value.get_r8() == std::strtod(want.c_str(), nullptr) ? ""
                                                                        : "double differs: " + want;
        case VT_DATE:
            got = date_text(value.calendar());
            break;
        case VT_BSTR:
            got = utf8(value.get_wstring());
            break;
        case VT_UI1_ARRAY:
            got = field.type() == jet_dao_type::guid ? guid_text(value.get_array())
                                                     : hex_text(value.get_array());
            break;
        default:
            return "unexpected type " + std::to_string(value.vartype());
    }
    if (got == want) {
        return "";
    }
    return "got '" + got.substr(0, 80) + "' want '" + want.substr(0, 80) + "'";
}

std::string fixture_path(const std::string& file) {
    return fixtures + "/access/" + file;
}

class manifest_case : public ::testing::TestWithParam<std::string> {};

TEST_P(manifest_case, tables_columns_indexes_and_rows_equal_the_manifest) {
    const json_value manifest = load_manifest(GetParam());
    auto engine = jet_engine::create(3);
    auto database =
        engine->open_database(fixture_path(manifest["file"].string()), false, true, u"");

    std::vector<std::string> listed;
    for (const auto& table : database->tabledefs()) {
        if (!table->is_system() && !table->is_linked()) {
            listed.push_back(utf8(table->name()));
        }
    }
    std::vector<std::string> expected_tables;
    for (const auto& table : manifest["tables"].array()) {
        expected_tables.push_back(table["name"].string());
    }
    std::sort(listed.begin(), listed.end());
    std::sort(expected_tables.begin(), expected_tables.end());
    EXPECT_EQ(listed, expected_tables);

    for (const auto& expected : manifest["tables"].array()) {
        const std::string table_name = expected["name"].string();
        SCOPED_TRACE(table_name);
        const jet_tabledef& table = database->tabledef(tk_utf8_to_utf16(table_name));
        EXPECT_EQ(table.attributes(), 0u);
        EXPECT_EQ(table.record_count(), std::stoi(expected["rowCount"].number()));

        const auto& columns = expected["columns"].array();
        const auto& fields = table.fields();
        ASSERT_EQ(fields.size(), columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const json_value& column = columns[i];
            const jet_field& field = fields[i];
            SCOPED_TRACE(column["name"].string());
            EXPECT_EQ(utf8(field.name()), column["name"].string());
            EXPECT_EQ(field.type(), dao_type_of(column["jackcessType"].string()));
            EXPECT_EQ(field.size(), std::stoi(column["size"].number()));
            EXPECT_EQ(field.required(), column["required"].boolean());
            EXPECT_EQ((field.attributes() & jet_field_attribute::auto_increment) != 0,
                      column["autoNumber"].boolean());
            const bool hyperlink = column.has("hyperlink") && column["hyperlink"].boolean();
            EXPECT_EQ((field.attributes() & jet_field_attribute::hyperlink) != 0, hyperlink);
            const json_value& default_value = column["defaultValue"];
            EXPECT_EQ(utf8(field.default_value()),
                      default_value.is_null() ? "" : default_value.string());
            if (column.has("precision")) {
                EXPECT_EQ(field.precision(), std::stoi(column["precision"].number()));
                EXPECT_EQ(field.scale(), std::stoi(column["scale"].number()));
            }
        }

        const auto& indexes = expected["indexes"].array();
        const auto& actual_indexes = table.indexes();
        ASSERT_EQ(actual_indexes.size(), indexes.size());
        for (const auto& index : indexes) {
            SCOPED_TRACE(index["name"].string());
            const auto found = std::find_if(
                actual_indexes.begin(), actual_indexes.end(),
                [&](const jet_index& i) { return utf8(i.name) == index["name"].string(); });
            ASSERT_NE(found, actual_indexes.end());
            EXPECT_EQ(found->primary, index["primary"].boolean());
            EXPECT_EQ(found->unique, index["unique"].boolean());
            EXPECT_EQ(found->foreign, index["foreign"].boolean());
            EXPECT_EQ(found->ignore_nulls, index["ignoreNulls"].boolean());
            EXPECT_EQ(found->required, index["required"].boolean());
            const auto& keys = index["columns"].array();
            ASSERT_EQ(found->fields.size(), keys.size());
            for (std::size_t k = 0; k < keys.size(); ++k) {
                EXPECT_EQ(utf8(found->fields[k].name), keys[k]["name"].string());
                EXPECT_EQ(found->fields[k].descending, keys[k]["order"].string() == "DESC");
            }
        }

        auto recordset = database->open_recordset(table.name());
        if (expected["rows"].is_null()) {
            // Rows not listed: the scan must still yield every row the table counts.
            std::int64_t count = 0;
            for (; !recordset->eof(); recordset->move_next()) {
                ++count;
            }
            EXPECT_EQ(count, table.record_count());
            continue;
        }
        const auto& rows = expected["rows"].array();
        std::size_t row = 0;
        int mismatches = 0;
        for (; !recordset->eof(); recordset->move_next(), ++row) {
            ASSERT_LT(row, rows.size());
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const std::string difference = compare_value(
                    fields[i], recordset->value(i), rows[row][columns[i]["name"].string()]);
                if (!difference.empty() && ++mismatches < 20) {
                    ADD_FAILURE() << "row " << row << " " << columns[i]["name"].string() << ": "
                                  << difference;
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
                                           "demo", "big"));

}  // namespace
