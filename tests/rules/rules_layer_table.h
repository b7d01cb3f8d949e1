#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The layer table of docs/ARCHITECTURE.md as data: for each folder that holds code, the
// folders whose headers it may include and the outside libraries it may use.
struct rules_layer_row {
    std::string folder;  // "src/db2/rows"
    std::string library;
    // "src/tk/**" stands for a folder and every folder under it; a plain path for the folder
    // alone. A folder may always include its own headers.
    std::vector<std::string> may_include;
    std::vector<std::string>
        outside;  // "ICU", "SQLite", "libmdb", "ODBC", "OpenSSL", "libxml2", "Qt"
};

struct rules_layer_table {
    std::map<std::string, rules_layer_row> rows;
    std::vector<std::string> errors;  // rows that could not be read
};

// Reads the table that follows the header line "| folder | library | may include | outside
// libraries |" in the file.
rules_layer_table rules_read_layer_table(const std::filesystem::path& architecture_file);

// True when the row lets its folder include a header of the folder.
bool rules_may_include(const rules_layer_row& row, const std::string& folder);

// The outside library a header written in angle brackets belongs to ("ICU" for
// <unicode/ucnv.h>), or empty for the standard library and the system's own headers.
std::string rules_outside_library(const std::string& header);
