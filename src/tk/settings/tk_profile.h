#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

// A conversion profile: sections of keys and values, all UTF-16, ordered by their 16-bit code
// units (so "B" sorts before "a"). A new profile holds the sections "Available Queries",
// "Selected Tables" and "Generic settings".
//
// On disk: UTF-8 without byte-order mark, "[section]" headers, one "key=value" per line,
// lines ending in CR LF. Reading drops a CR before a line feed, trims blanks around each line
// and around keys (not after the "="), continues a section named twice, keeps the first value
// of a repeated key, and takes a line without "=" as a key with an empty value.
class tk_profile {
  public:
    using section = std::map<std::u16string, std::u16string, std::less<>>;
    using section_list = std::map<std::u16string, section, std::less<>>;

    static constexpr std::size_t max_line_bytes = 4095;
    // A profile is a few lines of settings and names; a file larger than this is not one.
    static constexpr std::size_t max_file_bytes = 4 * 1024 * 1024;

    tk_profile();

    // Creates the section when missing; a key already present keeps its value.
    void set_value(std::u16string_view section_name, std::u16string_view key,
                   std::u16string_view value);
    // Null when the section is missing.
    const section* find_section(std::u16string_view section_name) const;
    // Empty when the section or the key is missing.
    std::u16string get_value(std::u16string_view section_name, std::u16string_view key) const;
    const section_list& sections() const noexcept { return sections_; }

    // Adds what the file holds to this profile. False when the file is not a regular file,
    // cannot be read, is larger than max_file_bytes, is in UTF-16, has a key line before the
    // first section header (a byte-order mark makes the first line one), a line longer than
    // max_line_bytes or a NUL character. `why`, when given, receives the reason in words
    // ("is a folder, not a file", "line 3 is longer than 4095 bytes", ...).
    bool read_file(const std::u16string& path, std::string* why = nullptr);
    // Creates or truncates the file (created with mode 0600: a profile may hold the DB2
    // password). False when it cannot be written.
    bool write_file(const std::u16string& path) const;

  private:
    section_list sections_;
};
