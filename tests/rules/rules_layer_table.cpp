#include "rules_layer_table.h"

#include <fstream>
#include <sstream>

namespace {

constexpr const char* table_header = "| folder | library | may include | outside libraries |";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|') {
            cells.push_back(trimmed(cell));
            cell.clear();
        } else {
            cell.push_back(line[i]);
        }
    }
    return cells;
}

// The texts between backticks, in order.
std::vector<std::string> quoted_names(const std::string& cell) {
    std::vector<std::string> names;
    std::size_t from = 0;
    while (true) {
        const auto open = cell.find('`', from);
        if (open == std::string::npos) {
            break;
        }
        const auto close = cell.find('`', open + 1);
        if (close == std::string::npos) {
            break;
        }
        names.push_back(cell.substr(open + 1, close - open - 1));
        from = close + 1;
    }
    return names;
}

std::vector<std::string> comma_list(const std::string& cell) {
    std::vector<std::string> items;
    std::stringstream stream(cell);
    std::string item;
    while (std::getline(stream, item, ',')) {
        item = trimmed(item);
        if (!item.empty() && item != "-") {
            items.push_back(item);
        }
    }
    return items;
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

rules_layer_table rules_read_layer_table(const std::filesystem::path& architecture_file) {
    rules_layer_table table;
    std::ifstream in(architecture_file);
    if (!in) {
        table.errors.push_back("cannot read " + architecture_file.string());
        return table;
    }
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            inside = trimmed(line) == table_header;
            continue;
        }
        if (line.empty() || line[0] != '|') {
            break;
        }
        const std::vector<std::string> cells = cells_of(line);
        if (cells.size() != 4) {
            table.errors.push_back("a row without four cells: " + line);
            continue;
        }
        if (starts_with(cells[0], "---")) {
            continue;
        }
        const std::vector<std::string> folder = quoted_names(cells[0]);
        if (folder.size() != 1) {
            table.errors.push_back("a row without one `folder`: " + line);
            continue;
        }
        rules_layer_row row;
        row.folder = folder[0];
        const std::vector<std::string> library = quoted_names(cells[1]);
        row.library = library.empty() ? std::string() : library[0];
        row.may_include = quoted_names(cells[2]);
        row.outside = comma_list(cells[3]);
        if (!table.rows.emplace(row.folder, row).second) {
            table.errors.push_back("a folder listed twice: " + row.folder);
        }
    }
    if (table.rows.empty()) {
        table.errors.push_back(std::string("no layer table (a line \"") + table_header + "\") in " +
                               architecture_file.string());
    }
    return table;
}

bool rules_may_include(const rules_layer_row& row, const std::string& folder) {
    if (folder == row.folder) {
        return true;
    }
    for (const std::string& allowed : row.may_include) {
        if (allowed.size() > 3 && allowed.compare(allowed.size() - 3, 3, "/**") == 0) {
            const std::string base = allowed.substr(0, allowed.size() - 3);
            if (folder == base || starts_with(folder, base + "/")) {
                return true;
            }
        } else if (folder == allowed) {
            return true;
        }
    }
    return false;
}

std::string rules_outside_library(const std::string& header) {
    if (starts_with(header, "unicode/")) {
        return "ICU";
    }
    if (header == "sqlite3.h") {
        return "SQLite";
    }
    if (header == "mdbtools.h" || header == "glib.h") {
        return "libmdb";
    }
    if (header == "sql.h" || header == "sqlext.h" || header == "sqlucode.h" ||
        header == "sqltypes.h" || header == "odbcinst.h") {
        return "ODBC";
    }
    if (starts_with(header, "openssl/")) {
        return "OpenSSL";
    }
    if (starts_with(header, "libxml/")) {
        return "libxml2";
    }
    if ((header.size() > 1 && header[0] == 'Q' && header[1] >= 'A' && header[1] <= 'Z') ||
        starts_with(header, "Qt")) {
        return "Qt";
    }
    return {};
}
