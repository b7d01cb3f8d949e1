#pragma once

#include <string>
#include <string_view>

// The one rule by which names and keywords are compared ignoring case, in every layer.
//
// It is ICU's simple case folding, code point by code point, with the Turkic mapping of
// dotted and dotless i when the user's default locale is Turkish or Azeri. Folding (and
// not a collator) because a collator at secondary strength also equates letters that
// differ as written, such as "ß" and "ss", and would let two distinct column names
// collide; simple folding equates only the case forms of one letter, so CustomerID
// matches customerid and nothing else matches.
bool ole_equal_ignore_case(std::u16string_view left, std::u16string_view right) noexcept;

// The name as that rule folds it: two names are equal ignoring case exactly when their
// folded forms are equal, so the folded form can key a hash set of names.
std::u16string ole_fold_case(std::u16string_view text);

// Exact comparison: equal code units.
inline bool ole_equal_exact(std::u16string_view left, std::u16string_view right) noexcept {
    return left == right;
}

// Ordinal order by 16-bit code units: negative, zero or positive.
inline int ole_compare_ordinal(std::u16string_view left, std::u16string_view right) noexcept {
    return left.compare(right);
}
