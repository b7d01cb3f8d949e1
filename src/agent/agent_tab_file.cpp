#include "agent/agent_tab_file.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "agent/agent_fatal_exit.h"
#include "common/common_mervane_convertor.h"
#include "tk/tk_code_page.h"
#include "tk/tk_file_system.h"
#include "tk/tk_trace_log.h"
#include "tk/tk_utf.h"

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

}  // namespace

void process_tab_file(const std::string& path) {
    TK_TRACE(1, "process_tab_file(%s)", path.c_str());
    std::FILE* file = tk_is_file_exist(path, 0) ? std::fopen(path.c_str(), "rbe") : nullptr;
    if (file == nullptr) {
        fatal_exit(
            "Table names file does not exist.\nPlease verify the correct path/name was given.");
    }
    std::vector<std::u16string> names;
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t read = 0;
    long line_number = 0;
    bool first_name_seen = false;
    bool utf8 = false;
    while ((read = getline(&buffer, &capacity, file)) >= 0) {
        ++line_number;
        std::string_view line(buffer, static_cast<size_t>(read));
        if (!line.empty() && line.back() == '\n') {
            line.remove_suffix(1);
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
        }
        if (line.empty()) {
            continue;
        }
        if (!first_name_seen) {
            first_name_seen = true;
            if (line.substr(0, utf8_bom.size()) == utf8_bom) {
                utf8 = true;
                line.remove_prefix(utf8_bom.size());
                if (line.empty()) {
                    continue;
                }
            }
        }
        if (line.size() > max_table_name_bytes) {
            std::free(buffer);
            std::fclose(file);
            fatal_exit("Table names file, line " + std::to_string(line_number) +
                       ": a table name is longer than " + std::to_string(max_table_name_bytes) +
                       " bytes.");
        }
        names.push_back(utf8 ? tk_utf8_to_utf16(line) : tk_ansi_to_wide(line));
    }
    const bool read_failed = std::ferror(file) != 0;
    std::free(buffer);
    std::fclose(file);
    if (read_failed) {
        fatal_exit(
            "Table names file cannot be read.\nPlease verify the correct path/name was given.");
    }
    mervane_convertor::ref().selected_tables() = std::move(names);
}
