#include "agent/agent_tab_file.h"

#include <string_view>
#include <vector>

#include "agent/agent_fatal_exit.h"
#include "common/common_mervane_convertor.h"
#include "tk/files/tk_regular_file.h"
#include "tk/text/tk_code_page.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
// A list of table names; a file larger than this is not one.
constexpr std::size_t max_tab_file_bytes = 4 * 1024 * 1024;

[[noreturn]] void refuse_line(std::size_t line_number, const std::string& why) {
    fatal_exit("Table names file, line " + std::to_string(line_number) + ": " + why);
}

[[noreturn]] void name_too_long(std::size_t line_number) {
    refuse_line(line_number,
                "a table name is longer than " + std::to_string(max_table_name_bytes) + " bytes.");
}

// A NUL would cut the name where it is handed on, and a different table would be meant.
[[noreturn]] void nul_in_name(std::size_t line_number) {
    refuse_line(line_number, "a table name holds a NUL character.");
}

// A file that begins with a UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian),
// as many editors write one: lines split at LF (a CR before it is dropped). The same rules
// as for the other files hold; a line's bytes are counted as stored.
std::vector<std::u16string> read_utf16_names(std::string_view bytes, bool big_endian) {
    std::vector<std::u16string> names;
    std::u16string line;
    std::size_t line_number = 1;
    const auto finish_line = [&] {
        if (!line.empty() && line.back() == u'\r') {
            line.pop_back();
        }
        if (line.size() * 2 > max_table_name_bytes) {
            name_too_long(line_number);
        }
        if (line.find(u'\0') != std::u16string::npos) {
            nul_in_name(line_number);
        }
        if (!line.empty()) {
            names.push_back(std::move(line));
        }
        line.clear();
        ++line_number;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        if (i + 1 == bytes.size()) {
            refuse_line(line_number, "the file ends in the middle of a UTF-16 character.");
        }
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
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

std::vector<std::u16string> read_byte_names(std::string_view rest) {
    std::vector<std::u16string> names;
    std::size_t line_number = 0;
    bool first_name_seen = false;
    bool utf8 = false;
    while (!rest.empty()) {
        ++line_number;
        const std::size_t feed = rest.find('\n');
        std::string_view line = rest.substr(0, feed);
        rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
        if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (!first_name_seen) {
            first_name_seen = true;
            if (line.starts_with(utf8_bom)) {
                utf8 = true;
                line.remove_prefix(utf8_bom.size());
                if (line.empty()) {
                    continue;
                }
            }
        }
        if (line.size() > max_table_name_bytes) {
            name_too_long(line_number);
        }
        if (line.find('\0') != std::string_view::npos) {
            nul_in_name(line_number);
        }
        names.push_back(utf8 ? tk_utf8_to_utf16(line) : tk_ansi_to_wide(line));
    }
    return names;
}

}  // namespace

void process_tab_file(const std::string& path) {
    TK_TRACE(1, "process_tab_file(%s)", path.c_str());
    std::string content;
    const tk_read_status status = tk_read_regular_file(path, max_tab_file_bytes, content);
    if (status == tk_read_status::missing) {
        fatal_exit(
            "Table names file does not exist.\nPlease verify the correct path/name was given.");
    }
    if (status != tk_read_status::ok) {
        fatal_exit("Table names file '" + path + "' " +
                   tk_read_status_text(status, max_tab_file_bytes) +
                   ".\nPlease verify the correct path/name was given.");
    }
    const std::string_view bytes(content);
    std::vector<std::u16string> names =
        bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")
            ? read_utf16_names(bytes.substr(2), bytes[0] == '\xFE')
            : read_byte_names(bytes);
    // A list that names nothing would make a run that converts nothing and says it went
    // well: it is refused as the mistake it is.
    if (names.empty()) {
        fatal_exit("Table names file '" + path +
                   "' names no table.\nPlease verify the correct path/name was given.");
    }
    mervane_convertor::ref().selected_tables() = std::move(names);
}
