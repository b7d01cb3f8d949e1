#include "tk/settings/tk_reg_key.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "tk/files/tk_file_system.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

// The settings file in memory: section (key path) -> value name -> stored text, where the
// stored text is "dword:<decimal>" or "sz:<escaped UTF-8>".
using section_map = std::map<std::string, std::string>;
using settings_map = std::map<std::string, section_map>;

constexpr const char* number_prefix = "dword:";
constexpr const char* string_prefix = "sz:";

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Missing file: empty settings. Unreadable file: false.
bool read_settings(const std::string& file_name, settings_map& settings) {
    std::FILE* file = std::fopen(file_name.c_str(), "rbe");
    if (file == nullptr) {
        return errno == ENOENT;
    }
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length = 0;
    section_map* section = nullptr;
    while ((length = getline(&line, &capacity, file)) >= 0) {
        std::string_view text(line, static_cast<size_t>(length));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.remove_suffix(1);
        }
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            section = &settings[std::string(text.substr(1, text.size() - 2))];
            continue;
        }
        const size_t equals = text.find('=');
        if (section != nullptr && equals != std::string_view::npos) {
            section->emplace(std::string(text.substr(0, equals)),
                             std::string(text.substr(equals + 1)));
        }
    }
    const bool ok = std::ferror(file) == 0;
    std::free(line);
    std::fclose(file);
    return ok;
}

int make_private_folder(const std::string& folder) {
    std::string partial;
    size_t start = 0;
    while (start < folder.size()) {
        size_t end = folder.find('/', start + 1);
        if (end == std::string::npos) {
            end = folder.size();
        }
        partial = folder.substr(0, end);
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
        start = end;
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

int write_settings(const std::string& file_name, const settings_map& settings) {
    std::string content;
    for (const auto& [section, values] : settings) {
        content.append("[").append(section).append("]\n");
        for (const auto& [name, stored] : values) {
            content.append(name).append("=").append(stored).append("\n");
        }
    }
    std::string temporary = file_name + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // created with mode 0600
    if (fd < 0) {
        return errno;
    }
    if (const int error = tk_write_all(fd, content); error != 0) {
        close(fd);
        unlink(temporary.c_str());
        return error;
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return error;
    }
    if (rename(temporary.c_str(), file_name.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return error;
    }
    return 0;
}

bool valid_name(const char* name) {
    return name[0] != '\0' && name[0] != '[' && std::strpbrk(name, "=\r\n") == nullptr;
}

// The stored text of one value of a section. Returns 0, EIO for an unreadable file or
// ENOENT for a missing value.
int find_stored(const std::string& file_name, const std::string& path, const char* name,
                std::string& stored) {
    settings_map settings;
    if (!read_settings(file_name, settings)) {
        return EIO;
    }
    const section_map& section = settings[path];
    const auto found = section.find(name);
    if (found == section.end()) {
        return ENOENT;
    }
    stored = found->second;
    return 0;
}

// Replaces one value of a section and writes the file. Returns 0 or an errno value.
int store(const std::string& file_name, const std::string& path, const char* name,
          std::string stored) {
    if (name == nullptr || !valid_name(name)) {
        return EINVAL;
    }
    settings_map settings;
    if (!read_settings(file_name, settings)) {
        return EIO;
    }
    settings[path][name] = std::move(stored);
    return write_settings(file_name, settings);
}

}  // namespace

const tk_reg_root* tk_reg_current_user() {
    static const tk_reg_root root = [] {
        tk_reg_root found;
        struct passwd entry {};
        struct passwd* result = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
            result != nullptr && result->pw_dir != nullptr && result->pw_dir[0] != '\0') {
            found.folder = std::string(result->pw_dir) + "/.config/mervane";
        }
        return found;
    }();
    return root.folder.empty() ? nullptr : &root;
}

tk_reg_key::tk_reg_key(std::string path) : path_(std::move(path)) {}

std::string tk_reg_key::file_name() const {
    return folder_ + "/settings.ini";
}

int tk_reg_key::create(const tk_reg_root* root, const std::string& path) {
    if (root == nullptr) {
        throw tk_mail_assertion("tk_regk", 64);
    }
    if (root->folder.empty()) {
        return ENOENT;
    }
    if (const int error = make_private_folder(root->folder); error != 0) {
        return error;
    }
    const std::string file = root->folder + "/settings.ini";
    settings_map settings;
    if (!read_settings(file, settings)) {
        return EIO;
    }
    if (settings.find(path) == settings.end()) {
        settings[path];
        if (const int error = write_settings(file, settings); error != 0) {
            return error;
        }
    }
    close();
    folder_ = root->folder;
    path_ = path;
    open_ = true;
    return 0;
}

void tk_reg_key::close() noexcept {
    open_ = false;
    folder_.clear();
}

int tk_reg_key::get_value(const char* name, std::uint32_t& value) const {
    if (name == nullptr) {
        throw tk_mail_assertion("tk_regk", 98);
    }
    TK_TRACE(2, "tk_reg_key::get_value(ulong, %s)", name);
    if (!open_) {
        return EBADF;
    }
    std::string stored;
    if (const int error = find_stored(file_name(), path_, name, stored); error != 0) {
        return error;
    }
    const bool is_number = stored.rfind(number_prefix, 0) == 0;
    TK_TRACE(1, "type=%d, size=%d", is_number ? type_number : type_string,
             is_number ? 4 : static_cast<int>(stored.size()));
    if (!is_number) {
        return EINVAL;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(stored.c_str() + 6, &end, 10);
    if (errno != 0 || end == stored.c_str() + 6 || *end != '\0' || number > UINT32_MAX) {
        return EINVAL;
    }
    value = static_cast<std::uint32_t>(number);
    return 0;
}

int tk_reg_key::get_value(const char* name, char16_t* buffer, std::uint32_t* size) const {
    if (size == nullptr) {
        throw tk_mail_assertion("tk_regk", 132);
    }
    if (name == nullptr) {
        throw tk_mail_assertion("tk_regk", 133);
    }
    TK_TRACE(2, "tk_reg_key::get_value(LPWSTR, %s)", name);
    if (!open_) {
        return EBADF;
    }
    std::string stored;
    if (const int error = find_stored(file_name(), path_, name, stored); error != 0) {
        return error;
    }
    if (stored.rfind(string_prefix, 0) != 0) {
        TK_TRACE(1, "type=%d, size=%d", type_number, 4);
        return EINVAL;
    }
    const std::u16string text = tk_utf8_to_utf16(unescape(std::string_view(stored).substr(3)));
    const auto bytes = static_cast<std::uint32_t>((text.size() + 1) * sizeof(char16_t));
    TK_TRACE(1, "type=%d, size=%d", type_string, static_cast<int>(bytes));
    if (buffer == nullptr) {
        *size = bytes;
        return 0;
    }
    if (*size < bytes) {
        *size = bytes;
        return ERANGE;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = u'\0';
    *size = bytes;
    return 0;
}

int tk_reg_key::set_value(const char* name, std::uint32_t value) {
    if (!open_) {
        throw tk_mail_assertion("tk_regk", 149);
    }
    return store(file_name(), path_, name, number_prefix + std::to_string(value));
}

int tk_reg_key::set_value(const char* name, const char16_t* text) {
    if (text == nullptr) {
        throw tk_mail_assertion("tk_regk", 164);
    }
    if (!open_) {
        throw tk_mail_assertion("tk_regk", 165);
    }
    return store(file_name(), path_, name, string_prefix + escape(tk_utf16_to_utf8(text)));
}

bool tk_reg_key::exchange(bool save, const char* name, std::int32_t& value) {
    if (!open_) {
        return false;
    }
    if (save) {
        return set_value(name, static_cast<std::uint32_t>(value)) == 0;
    }
    std::uint32_t stored = 0;
    if (get_value(name, stored) != 0) {
        return false;
    }
    value = static_cast<std::int32_t>(stored);
    return true;
}

bool tk_reg_key::exchange(bool save, const char* name, bool& flag) {
    std::int32_t number = flag ? 1 : 0;
    if (!exchange(save, name, number)) {
        return false;
    }
    flag = number != 0;
    return true;
}

bool tk_reg_key::exchange(bool save, const char* name, std::u16string& text) {
    if (!open_) {
        return false;
    }
    if (save) {
        return set_value(name, text.c_str()) == 0;
    }
    std::uint32_t size = 0;
    if (get_value(name, nullptr, &size) != 0) {
        return false;
    }
    std::u16string buffer(size / sizeof(char16_t), u'\0');
    if (get_value(name, buffer.data(), &size) != 0) {
        return false;
    }
    buffer.resize(size / sizeof(char16_t) - 1);
    if (!buffer.empty()) {
        text = std::move(buffer);
    }
    return true;
}
