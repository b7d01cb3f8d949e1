#pragma once

#include <string_view>

#include "ole/ole_text_compare.h"

// Name comparison of the model. Every lookup by name in every layer goes through these, so
// that "equal ignoring case" means one thing throughout (see ole_text_compare.h for the
// rule and why it is case folding).
inline bool udb_equal_ignore_case(std::u16string_view left, std::u16string_view right) noexcept {
    return ole_equal_ignore_case(left, right);
}

// The key under which a name is equal ignoring case to every spelling of it.
inline std::u16string udb_fold_case(std::u16string_view name) {
    return ole_fold_case(name);
}

inline bool udb_names_equal(std::u16string_view left, std::u16string_view right,
                            bool case_sensitive) noexcept {
    return case_sensitive ? left == right : ole_equal_ignore_case(left, right);
}
