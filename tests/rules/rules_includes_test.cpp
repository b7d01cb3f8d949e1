// The layer table of docs/ARCHITECTURE.md held against the code: every #include of src/ and
// db2lite/ must be allowed by the row of the including file's folder. A failure names the
// file, the line and what the row allows; mend the include, or the table when the design
// changed (and say why in the commit).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "rules_layer_table.h"

namespace {

namespace fs = std::filesystem;

const fs::path source_dir = MRV_SOURCE_DIR;

// The trees whose includes are written from their own root: "tk/tk_exception.h" in src/,
// "engine/errors/db2lite_error.h" in db2lite/.
const std::vector<std::string> trees = {"src", "db2lite"};

bool is_code(const fs::path& file) {
    const std::string extension = file.extension().string();
    return extension == ".cpp" || extension == ".h";
}

std::vector<fs::path> code_files() {
    std::vector<fs::path> files;
    for (const std::string& tree : trees) {
        for (const auto& entry : fs::recursive_directory_iterator(source_dir / tree)) {
            if (entry.is_regular_file() && is_code(entry.path())) {
                files.push_back(fs::relative(entry.path(), source_dir));
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text.empty() ? "nothing" : text;
}

class layer_rules : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        table_ =
            new rules_layer_table(rules_read_layer_table(source_dir / "docs" / "ARCHITECTURE.md"));
    }
    static void TearDownTestSuite() {
        delete table_;
        table_ = nullptr;
    }
    static const rules_layer_table& table() { return *table_; }

  private:
    static rules_layer_table* table_;
};

rules_layer_table* layer_rules::table_ = nullptr;

TEST_F(layer_rules, the_table_is_read_and_names_existing_folders) {
    EXPECT_EQ(table().errors, std::vector<std::string>{});
    for (const auto& [folder, row] : table().rows) {
        EXPECT_TRUE(fs::is_directory(source_dir / folder)) << folder << " is not a folder";
    }
}

TEST_F(layer_rules, every_folder_that_holds_code_has_a_row) {
    std::set<std::string> missing;
    for (const fs::path& file : code_files()) {
        const std::string folder = file.parent_path().generic_string();
        if (table().rows.count(folder) == 0) {
            missing.insert(folder);
        }
    }
    EXPECT_EQ(missing, std::set<std::string>{})
        << "add a row for each of these folders to the layer table of docs/ARCHITECTURE.md";
}

TEST_F(layer_rules, every_include_is_allowed_by_its_folders_row) {
    const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> faults;
    for (const fs::path& file : code_files()) {
        const std::string folder = file.parent_path().generic_string();
        const auto row = table().rows.find(folder);
        if (row == table().rows.end()) {
            continue;  // reported by every_folder_that_holds_code_has_a_row
        }
        const std::string tree = file.begin()->generic_string();
        std::ifstream in(source_dir / file);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, include_line)) {
                continue;
            }
            const std::string header = match[2];
            const std::string where = file.generic_string() + ":" + std::to_string(number) +
                                      ": #include " + match[1].str() + header +
                                      (match[1] == "<" ? ">" : "\"");
            if (match[1] == "<") {
                const std::string library = rules_outside_library(header);
                const auto& allowed = row->second.outside;
                if (!library.empty() &&
                    std::find(allowed.begin(), allowed.end(), library) == allowed.end()) {
                    faults.push_back(where + ": " + folder + " may use " + joined(allowed) +
                                     " of the outside libraries, not " + library);
                }
                continue;
            }
            const auto slash = header.rfind('/');
            if (slash == std::string::npos) {
                faults.push_back(where + ": write the include with its folder");
                continue;
            }
            const std::string target = tree + "/" + header.substr(0, slash);
            if (!rules_may_include(row->second, target)) {
                faults.push_back(where + ": " + folder + " may include " +
                                 joined(row->second.may_include) + ", not " + target);
            }
        }
    }
    std::string report;
    for (const std::string& fault : faults) {
        report += fault + "\n";
    }
    EXPECT_TRUE(faults.empty()) << faults.size()
                                << " include(s) cross the layer table of docs/ARCHITECTURE.md:\n"
                                << report;
}

}  // namespace
