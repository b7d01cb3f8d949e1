#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "udb/udb_names_map.h"

// Decides whether a name is acceptable to a destination and makes a safe, unused name
// from one that is not. The destination's validators derive from it with their own limits
// and rules.
class udb_validator {
  public:
    explicit udb_validator(std::uint32_t max_length = 0);
    udb_validator(const udb_validator&) = default;
    udb_validator& operator=(const udb_validator&) = default;
    virtual ~udb_validator();

    // Not too long, not restricted (ignoring case), no illegal character.
    virtual bool is_acceptable(std::u16string_view name) const;
    // Already used (ignoring case).
    virtual bool is_duplicated(std::u16string_view name) const;
    // A name that is acceptable and unused: illegal characters become underscores, a long
    // name is cut, and a five-digit counter makes it unique. The result is not marked used.
    virtual std::u16string get_safe_name(std::u16string_view name) const;

    void add_mapped_pair(const std::u16string& source, const std::u16string& destination);

    std::uint32_t max_length() const noexcept { return max_length_; }
    const t_names_map& mapped_pairs() const noexcept { return mapped_pairs_; }
    const std::vector<char16_t>& illegal_chars() const noexcept { return illegal_chars_; }
    const std::vector<std::u16string>& restricted_names() const noexcept {
        return restricted_names_;
    }
    const std::vector<std::u16string>& used_names() const noexcept { return used_names_; }

    void add_illegal_char(char16_t c) { illegal_chars_.push_back(c); }
    void add_restricted_name(std::u16string name) { restricted_names_.push_back(std::move(name)); }
    void add_used_name(std::u16string name) { used_names_.push_back(std::move(name)); }

  protected:
    std::uint32_t max_length_;
    t_names_map mapped_pairs_;
    std::vector<char16_t> illegal_chars_;
    std::vector<std::u16string> restricted_names_;
    std::vector<std::u16string> used_names_;
};
