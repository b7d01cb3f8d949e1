#include "tk/settings/tk_profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "tk/files/tk_file_system.h"
#include "tk/files/tk_regular_file.h"
#include "tk/text/tk_code_page.h"
#include "tk/text/tk_string.h"
#include "tk/text/tk_utf.h"

namespace {

constexpr std::u16string_view selected_tables = u"Selected Tables";

}  // namespace

tk_profile::tk_profile() {
    sections_.emplace(u"Available Queries", section());
    sections_.emplace(u"Selected Tables", section());
    sections_.emplace(u"Generic settings", section());
}

void tk_profile::set_value(std::u16string_view section_name, std::u16string_view key,
                           std::u16string_view value) {
    auto found = sections_.find(section_name);
    if (found == sections_.end()) {
        found = sections_.emplace(std::u16string(section_name), section()).first;
    }
    if (found->second.find(key) == found->second.end()) {
        found->second.emplace(std::u16string(key), std::u16string(value));
    }
}

const tk_profile::section* tk_profile::find_section(std::u16string_view section_name) const {
    const auto found = sections_.find(section_name);
    return found == sections_.end() ? nullptr : &found->second;
}

std::u16string tk_profile::get_value(std::u16string_view section_name,
                                     std::u16string_view key) const {
    const section* values = find_section(section_name);
    if (values == nullptr) {
        return {};
    }
    const auto found = values->find(key);
    return found == values->end() ? std::u16string() : found->second;
}

bool tk_profile::read_file(const std::u16string& path, std::string* why) {
    const auto fail = [why](std::string reason) {
        if (why != nullptr) {
            *why = std::move(reason);
        }
        return false;
    };
    std::string content;
    const tk_read_status status =
        tk_read_regular_file(tk_wide_to_ansi(path), max_file_bytes, content);
    if (status != tk_read_status::ok) {
        return fail(tk_read_status_text(status, max_file_bytes));
    }
    if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF")) {
        return fail("is in UTF-16; a profile is read in UTF-8");
    }
    section* current = nullptr;
    std::size_t line_number = 0;
    std::string_view rest(content);
    while (!rest.empty()) {
        ++line_number;
        const std::size_t feed = rest.find('\n');
        std::string_view bytes = rest.substr(0, feed);
        rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
        if (!bytes.empty() && bytes.back() == '\r' && feed != std::string_view::npos) {
            bytes.remove_suffix(1);
        }
        const std::string at_line = "line " + std::to_string(line_number);
        if (bytes.size() > max_line_bytes) {
            return fail(at_line + " is longer than " + std::to_string(max_line_bytes) + " bytes");
        }
        // A NUL would cut a name or a password where the program hands it on.
        if (bytes.find('\0') != std::string_view::npos) {
            return fail(at_line + " holds a NUL character");
        }
        const std::u16string line = tk_trim(tk_utf8_to_utf16(bytes));
        if (line.empty()) {
            continue;
        }
        if (line.front() == u'[' && line.back() == u']') {
            const std::u16string_view name = std::u16string_view(line).substr(1, line.size() - 2);
            auto found = sections_.find(name);
            if (found == sections_.end()) {
                found = sections_.emplace(std::u16string(name), section()).first;
            }
            current = &found->second;
            continue;
        }
        if (current == nullptr) {
            if (line_number == 1 && bytes.starts_with("\xEF\xBB\xBF")) {
                return fail("begins with a byte-order mark; a profile is saved without one");
            }
            return fail(at_line + " comes before the first [section] header");
        }
        const size_t equals = line.find(u'=');
        if (equals == std::u16string::npos) {
            current->emplace(line, std::u16string());
        } else {
            current->emplace(tk_trim(std::u16string_view(line).substr(0, equals)),
                             line.substr(equals + 1));
        }
    }
    // An empty file would pass for a profile that sets nothing, and the run would go on to
    // ask for what the user meant it to hold.
    if (current == nullptr) {
        return fail("is empty: it holds no [section] and no setting");
    }
    return true;
}

bool tk_profile::write_file(const std::u16string& path) const {
    std::string content;
    for (const auto& [name, values] : sections_) {
        const bool names_only = name == selected_tables;
        content += '[';
        content += tk_utf16_to_utf8(name);
        content += "]\r\n";
        for (const auto& [key, value] : values) {
            content += tk_utf16_to_utf8(key);
            if (!names_only || !value.empty()) {
                content += '=';
                content += tk_utf16_to_utf8(value);
            }
            content += "\r\n";
        }
        content += "\r\n";
    }
    const int fd =
        open(tk_wide_to_ansi(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool written = tk_write_all(fd, content) == 0;
    return close(fd) == 0 && written;
}
