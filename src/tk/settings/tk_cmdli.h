#pragma once

#include <array>
#include <cstddef>

// One row of an option table: an argument that begins with the prefix is that option and
// its value is the rest of the argument. The table ends with a row whose prefix is empty.
struct tk_cmdli_option {
    const char* prefix;
    int code;
};

// Reads arguments one by one against an option table. The first row whose prefix begins
// the argument wins (a plain, case-sensitive prefix test), so "--silentX" is "--silent";
// an argument that matches no row has the code -1 and is kept in the unrecognised list.
class tk_cmdli {
  public:
    static constexpr int unrecognised_code = -1;
    static constexpr int max_unrecognised = 20;

    // `arguments` are the arguments to read, without the program name. A 21st unrecognised
    // argument is an internal error.
    tk_cmdli(int count, char* const* arguments, const tk_cmdli_option* table);

    bool has_more() const noexcept { return remaining_ > 0; }
    // Consumes the current argument and examines the following one.
    void next();

    int code() const noexcept { return code_; }
    const char* value() const noexcept { return value_; }
    const char* argument() const noexcept { return remaining_ > 0 ? *current_ : nullptr; }
    int unrecognised_count() const noexcept { return unrecognised_count_; }
    const char* unrecognised(int index) const {
        return unrecognised_.at(static_cast<std::size_t>(index));
    }

  private:
    void examine();

    const tk_cmdli_option* table_;
    char* const* current_;
    int remaining_;
    int code_ = unrecognised_code;
    const char* value_ = nullptr;
    std::array<const char*, max_unrecognised> unrecognised_{};
    int unrecognised_count_ = 0;
};
