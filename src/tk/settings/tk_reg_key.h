#pragma once

#include <cstdint>
#include <string>

// Where the per-user settings live: a folder holding the settings file. It stands for the
// registry root of the current user.
struct tk_reg_root {
    std::string folder;
};

// The current user's configuration folder, ~/.config/mervane, with the home folder taken
// from the password database (no environment variable is read). Null when the user has no
// home folder.
const tk_reg_root* tk_reg_current_user();

// A settings key: one section of the per-user settings file (settings.ini in the root's
// folder), holding typed values (32-bit numbers and UTF-16 strings). The file and its folder
// are created private to the user (0600, 0700) since they may hold a password, and every
// change replaces the file in one step (written beside it, then renamed over it).
class tk_reg_key {
  public:
    enum value_type : int { type_string = 1, type_number = 4 };

    explicit tk_reg_key(std::string path = {});
    ~tk_reg_key() = default;

    // Opens the key, creating the folder, the file and the section when missing. A null root
    // is an internal error. Returns 0 or the errno of the failure.
    int create(const tk_reg_root* root, const std::string& path);
    void close() noexcept;
    bool is_open() const noexcept { return open_; }

    // Each returns 0 or an errno value (ENOENT for a missing value, EINVAL for a value of
    // another type); a null name is an internal error.
    int get_value(const char* name, std::uint32_t& value) const;
    // The size is in bytes, the terminating zero included. Without a buffer only the size is
    // reported; a buffer that is too small gives ERANGE and the size needed.
    int get_value(const char* name, char16_t* buffer, std::uint32_t* size) const;
    int set_value(const char* name, std::uint32_t value);
    int set_value(const char* name, const char16_t* text);

    // The typed exchange of the settings: save writes the setting, load reads it. A flag is
    // stored as 0 or 1 and read as true when not zero; a string is replaced only by a present,
    // non-empty value. False when no key is open or the file cannot be read or written; the
    // setting is then unchanged.
    bool exchange(bool save, const char* name, std::int32_t& value);
    bool exchange(bool save, const char* name, bool& flag);
    bool exchange(bool save, const char* name, std::u16string& text);

    const std::string& path() const noexcept { return path_; }

  private:
    std::string file_name() const;

    bool open_ = false;
    std::string path_;
    std::string folder_;
};
