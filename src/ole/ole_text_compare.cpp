#include "ole/ole_text_compare.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstring>

namespace {

std::uint32_t fold_options() {
    // Read once: the default locale is fixed when the program starts.
    static const std::uint32_t options = [] {
        const char* language = icu::Locale::getDefault().getLanguage();
        const bool turkic = std::strcmp(language, "tr") == 0 || std::strcmp(language, "az") == 0;
        return turkic ? static_cast<std::uint32_t>(U_FOLD_CASE_EXCLUDE_SPECIAL_I)
                      : static_cast<std::uint32_t>(U_FOLD_CASE_DEFAULT);
    }();
    return options;
}

inline char16_t ascii_lower(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

}  // namespace

std::u16string ole_fold_case(std::u16string_view text) {
    const std::uint32_t options = fold_options();
    const auto length = static_cast<std::int32_t>(text.size());
    std::u16string folded;
    folded.reserve(text.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U16_NEXT(text.data(), i, length, c);
        const UChar32 f = u_foldCase(c, options);
        if (U_IS_BMP(f)) {
            folded.push_back(static_cast<char16_t>(f));
        } else {
            folded.push_back(U16_LEAD(f));
            folded.push_back(U16_TRAIL(f));
        }
    }
    return folded;
}

bool ole_equal_ignore_case(std::u16string_view left, std::u16string_view right) noexcept {
    const std::uint32_t options = fold_options();
    const bool turkic = options == U_FOLD_CASE_EXCLUDE_SPECIAL_I;
    const auto left_length = static_cast<std::int32_t>(left.size());
    const auto right_length = static_cast<std::int32_t>(right.size());
    std::int32_t i = 0;
    std::int32_t j = 0;
    while (i < left_length && j < right_length) {
        const char16_t a = left[static_cast<std::size_t>(i)];
        const char16_t b = right[static_cast<std::size_t>(j)];
        if (a < 0x80 && b < 0x80 &&
            !(turkic && (ascii_lower(a) == u'i' || ascii_lower(b) == u'i'))) {
            if (ascii_lower(a) != ascii_lower(b)) {
                return false;
            }
            ++i;
            ++j;
            continue;
        }
        UChar32 ca = 0;
        UChar32 cb = 0;
        U16_NEXT(left.data(), i, left_length, ca);
        U16_NEXT(right.data(), j, right_length, cb);
        if (ca != cb && u_foldCase(ca, options) != u_foldCase(cb, options)) {
            return false;
        }
    }
    return i == left_length && j == right_length;
}
