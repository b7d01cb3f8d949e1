#include "e2e_expectations.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

const std::string null_text = "NULL";

std::string shortest(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// An exact decimal without superfluous zeros: "-0012.3400" -> "-12.34", "-0.000" -> "0".
std::string normal_decimal(std::string text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    std::string whole = text;
    std::string fraction;
    if (const auto point = text.find('.'); point != std::string::npos) {
        whole = text.substr(0, point);
        fraction = text.substr(point + 1);
    }
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (whole.empty()) {
        whole = "0";
    }
    std::string result = whole;
    if (!fraction.empty()) {
        result += "." + fraction;
    }
    return negative && result != "0" ? "-" + result : result;
}

// The 16 bytes of a braced GUID as they are stored: the first three groups little-endian.
std::string guid_bytes_hex(const std::string& guid) {
    std::string digits;
    for (const char c : guid) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (digits.size() != 32) {
        throw std::runtime_error("not a GUID: " + guid);
    }
    auto reversed = [&](std::size_t from, std::size_t bytes) {
        std::string out;
        for (std::size_t i = bytes; i-- > 0;) {
            out += digits.substr(from + 2 * i, 2);
        }
        return out;
    };
    return reversed(0, 4) + reversed(8, 2) + reversed(12, 2) + digits.substr(16);
}

bool is_type(const manifest_column& column, const char* type) {
    return column.access_type == type;
}

bool is_integer_type(const manifest_column& c) {
    return is_type(c, "Byte") || is_type(c, "Integer") || is_type(c, "Long Integer") ||
           is_type(c, "AutoNumber") || is_type(c, "Large Number");
}

bool is_floating_type(const manifest_column& c) {
    return is_type(c, "Single") || is_type(c, "Double");
}

bool is_exact_type(const manifest_column& c) {
    return is_type(c, "Currency") || is_type(c, "Decimal");
}

bool is_binary_type(const manifest_column& c) {
    return is_type(c, "Binary") || is_type(c, "OLE Object");
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool is_large_object(const manifest_column& column) {
    return is_type(column, "Memo") || is_type(column, "Hyperlink") || is_type(column, "OLE Object");
}

db2_column_type expected_column_type(const manifest_column& c) {
    if (is_type(c, "Yes/No")) {
        return {"CHARACTER", 1, 0};
    }
    if (is_type(c, "Byte") || is_type(c, "Integer")) {
        return {"SMALLINT", 2, 0};
    }
    if (is_type(c, "Long Integer") || is_type(c, "AutoNumber")) {
        return {"INTEGER", 4, 0};
    }
    if (is_type(c, "Large Number")) {
        return {"BIGINT", 8, 0};
    }
    if (is_type(c, "Currency")) {
        return {"DECIMAL", 19, 4};
    }
    if (is_type(c, "Decimal")) {
        return {"DECIMAL", c.precision, c.scale};
    }
    if (is_floating_type(c)) {
        // DB2's FLOAT is its DOUBLE.
        return {"DOUBLE", 8, 0};
    }
    if (is_type(c, "Date/Time")) {
        return {"TIMESTAMP", 10, 6};
    }
    if (is_type(c, "Text")) {
        return {"VARGRAPHIC", c.size, 0};
    }
    if (is_type(c, "Binary") || is_type(c, "Replication ID")) {
        return {"VARCHAR", c.size, 0, true};
    }
    if (is_type(c, "Memo") || is_type(c, "Hyperlink")) {
        return {"CLOB", 1048576, 0};
    }
    if (is_type(c, "OLE Object")) {
        return {"BLOB", 1048576, 0, true};
    }
    throw std::runtime_error("no DB2 type known for " + c.access_type);
}

bool expected_not_null(const manifest_table& table, const manifest_column& column,
                       bool indexes_converted) {
    if (is_large_object(column)) {
        return false;
    }
    if (column.required || column.auto_number) {
        return true;
    }
    if (!indexes_converted) {
        return false;
    }
    for (const manifest_index& index : table.indexes) {
        if (!index.primary) {
            continue;
        }
        for (const manifest_index_column& c : index.columns) {
            if (c.name == column.name) {
                return true;
            }
        }
    }
    return false;
}

std::optional<std::string> expected_default(const manifest_column& column) {
    if (!column.default_value || column.auto_number || is_large_object(column)) {
        return std::nullopt;
    }
    std::string text = trimmed(*column.default_value);
    if (is_type(column, "Text")) {
        // "abc" -> 'abc', with apostrophes doubled as in any SQL literal.
        if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
            return std::nullopt;
        }
        std::string literal = "'";
        for (const char c : text.substr(1, text.size() - 2)) {
            literal += c;
            if (c == '\'') {
                literal += '\'';
            }
        }
        return literal + "'";
    }
    if (is_type(column, "Yes/No")) {
        // The character a Yes/No row holds.
        const bool yes = text == "Yes" || text == "True" || text == "On" || text == "-1";
        return yes ? "'1'" : "'0'";
    }
    if (is_type(column, "Date/Time")) {
        // A date between # signs is a constant; Date() and Now() are evaluated by Access
        // when a row is added and have no DB2 counterpart here.
        if (text.size() < 3 || text.front() != '#' || text.back() != '#') {
            return std::nullopt;
        }
        std::string date = text.substr(1, text.size() - 2);
        if (date.size() == 10) {
            date += " 00:00:00";
        }
        return "'" + date + "'";
    }
    // Numbers: "=5", " 7" and "05" mean 5 and 7 to Access; "1,5" is read with the comma as
    // the decimal separator.
    if (!text.empty() && text.front() == '=') {
        text = trimmed(text.substr(1));
    }
    for (char& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') {
        return std::nullopt;
    }
    return shortest(number);
}

std::optional<std::string> canonical_default(const manifest_column& column,
                                             const std::optional<std::string>& syscat_default) {
    if (!syscat_default) {
        return std::nullopt;
    }
    if (is_integer_type(column) || is_floating_type(column) || is_exact_type(column)) {
        return shortest(std::strtod(syscat_default->c_str(), nullptr));
    }
    return syscat_default;
}

std::string expected_value(const manifest_column& c, const nlohmann::json& value) {
    if (value.is_null()) {
        return null_text;
    }
    if (is_type(c, "Yes/No")) {
        return value.get<bool>() ? "1" : "0";
    }
    if (is_type(c, "Large Number")) {
        return value.is_string() ? value.get<std::string>()
                                 : std::to_string(value.get<long long>());
    }
    if (is_integer_type(c)) {
        return std::to_string(value.get<long long>());
    }
    if (is_floating_type(c)) {
        return shortest(value.get<double>());
    }
    if (is_exact_type(c)) {
        return normal_decimal(value.is_string() ? value.get<std::string>() : value.dump());
    }
    if (is_type(c, "Date/Time")) {
        // Milliseconds in the manifest, microseconds in a DB2 timestamp.
        return value.get<std::string>() + "000";
    }
    if (is_binary_type(c)) {
        return "x" + value.get<std::string>();
    }
    if (is_type(c, "Replication ID")) {
        return "x" + guid_bytes_hex(value.get<std::string>());
    }
    return "'" + value.get<std::string>() + "'";
}

std::string landed_value(const manifest_column& c, const db_cell& cell) {
    switch (cell.kind) {
        case db_cell::null:
            return null_text;
        case db_cell::integer:
            return std::to_string(cell.integer_value);
        case db_cell::floating:
            return shortest(cell.floating_value);
        case db_cell::bytes:
            return "x" + to_hex(cell.text_value);
        case db_cell::text:
            break;
    }
    if (is_type(c, "Yes/No") || is_type(c, "Date/Time")) {
        return cell.text_value;
    }
    if (is_exact_type(c)) {
        return normal_decimal(cell.text_value);
    }
    return "'" + cell.text_value + "'";
}
