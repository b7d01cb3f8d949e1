#pragma once

#include <string>
#include <string_view>

#include "udb/udb_validator.h"

// DB2's rules for an ordinary name: 1 to 30 characters, a letter first, then letters,
// digits, "_", "$" and "#". Letters are any script's letters. Every name is still written
// between double quotes; keeping to these rules keeps names portable.
class db2_validator : public udb_validator {
  public:
    static constexpr std::uint32_t max_name_length = 30;

    db2_validator();

    bool is_acceptable(std::u16string_view name) const override;
    std::u16string get_safe_name(std::u16string_view name) const override;

    static bool is_letter(char16_t c) noexcept;
    static bool is_name_char(char16_t c) noexcept;
};
