#include "agent/agent_tab_file.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "agent/agent_fatal_exit.h"
#include "common/common_mervane_convertor.h"
#include "tk/files/tk_file_system.h"
#include "tk/text/tk_code_page.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

[[noreturn]] void name_too_long(long line_number) {
    fatal_exit("Table names file, line " + std::to_string(line_number) +
               ": a table name is longer than " + std::to_string(max_table_name_bytes) + " bytes.");
}

// A file that begins with a UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian),
// as many editors write one: read as UTF-16 to its end, lines split at LF (a CR before it is
// dropped). The same rules as for the other files hold; a line's bytes are counted as stored.
std::vector<std::u16string> read_utf16_names(std::FILE* file, bool big_endian) {
    std::vector<std::u16string> names;
    std::u16string line;
    long line_number = 1;
    const auto finish_line = [&] {
        if (!line.empty() && line.back() == u'\r') {
            line.pop_back();
        }
        if (line.size() * 2 > max_table_name_bytes) {
            std::fclose(file);
            name_too_long(line_number);
        }
        if (!line.empty()) {
            names.push_back(std::move(line));
        }
        line.clear();
        ++line_number;
    };
    for (;;) {
        const int first = std::fgetc(file);
        if (first == EOF) {
            break;
        }
        const int second = std::fgetc(file);
        if (second == EOF) {
            std::fclose(file);
            fatal_exit("Table names file, line " + std::to_string(line_number) +
                       ": the file ends in the middle of a UTF-16 character.");
        }
        const auto unit =
            static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
        if (unit == u'\n') {
            finish_line();
        } else if (line.size() * 2 <= max_table_name_bytes) {
            line.push_back(unit);
        }
    }
    finish_line();
    return names;
}

}  // namespace

void process_tab_file(const std::string& path) {
    TK_TRACE(1, "process_tab_file(%s)", path.c_str());
    std::FILE* file = tk_is_file_exist(path, 0) ? std::fopen(path.c_str(), "rbe") : nullptr;
    if (file == nullptr) {
        fatal_exit(
            "Table names file does not exist.\nPlease verify the correct path/name was given.");
    }
    const int first = std::fgetc(file);
    const int second = first == EOF ? EOF : std::fgetc(file);
    if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) {
        std::vector<std::u16string> names = read_utf16_names(file, first == 0xFE);
        const bool read_failed = std::ferror(file) != 0;
        std::fclose(file);
        if (read_failed) {
            fatal_exit(
                "Table names file cannot be read.\nPlease verify the correct path/name was "
                "given.");
        }
        mervane_convertor::ref().selected_tables() = std::move(names);
        return;
    }
    std::rewind(file);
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
            name_too_long(line_number);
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
