#include "tk/settings/tk_profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tk/files/tk_file_system.h"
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

bool tk_profile::read_file(const std::u16string& path) {
    std::FILE* file = std::fopen(tk_wide_to_ansi(path).c_str(), "rbe");
    if (file == nullptr) {
        return false;
    }
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t read = 0;
    bool ok = true;
    section* current = nullptr;
    while ((read = getline(&buffer, &capacity, file)) >= 0) {
        std::string_view bytes(buffer, static_cast<size_t>(read));
        if (!bytes.empty() && bytes.back() == '\n') {
            bytes.remove_suffix(1);
            if (!bytes.empty() && bytes.back() == '\r') {
                bytes.remove_suffix(1);
            }
        }
        if (bytes.size() > max_line_bytes) {
            ok = false;
            break;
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
            ok = false;
            break;
        }
        const size_t equals = line.find(u'=');
        if (equals == std::u16string::npos) {
            current->emplace(line, std::u16string());
        } else {
            current->emplace(tk_trim(std::u16string_view(line).substr(0, equals)),
                             line.substr(equals + 1));
        }
    }
    if (ok && std::ferror(file) != 0) {
        ok = false;
    }
    std::free(buffer);
    std::fclose(file);
    return ok;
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
