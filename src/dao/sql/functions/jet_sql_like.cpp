#include "dao/sql/functions/jet_sql_like.h"

#include <unicode/uchar.h>

#include "dao/sql/common/jet_sql_error.h"

namespace {

char32_t fold(char32_t c) {
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// The code point at i, moving i past it; unpaired surrogates stand for themselves.
char32_t next_code_point(std::u16string_view text, size_t& i) {
    const char16_t lead = text[i++];
    if (lead >= 0xD800 && lead <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 &&
        text[i] <= 0xDFFF) {
        const char16_t trail = text[i++];
        return 0x10000 + ((static_cast<char32_t>(lead) - 0xD800) << 10) + (trail - 0xDC00);
    }
    return lead;
}

}  // namespace

jet_sql_like_pattern::jet_sql_like_pattern(std::u16string_view pattern) {
    size_t i = 0;
    while (i < pattern.size()) {
        const char32_t c = next_code_point(pattern, i);
        if (c == U'*') {
            if (elements_.empty() || elements_.back().kind != element::any_run) {
                elements_.push_back({element::any_run});
            }
        } else if (c == U'?') {
            elements_.push_back({element::any_one});
        } else if (c == U'#') {
            elements_.push_back({element::digit});
        } else if (c == U'[') {
            element e{element::set};
            e.first = ranges_.size();
            if (i < pattern.size() && pattern[i] == u'!') {
                e.negated = true;
                ++i;
            }
            bool closed = false;
            while (i < pattern.size()) {
                char32_t low = next_code_point(pattern, i);
                if (low == U']') {
                    closed = true;
                    break;
                }
                char32_t high = low;
                if (i + 1 < pattern.size() && pattern[i] == u'-' && pattern[i + 1] != u']') {
                    ++i;
                    high = next_code_point(pattern, i);
                }
                ranges_.push_back({low, high});
            }
            if (!closed) {
                throw jet_sql_error(jet_sql_error::invalid_pattern, "Invalid pattern string");
            }
            e.count = ranges_.size() - e.first;
            // [] stands for nothing: Access lets it match the empty string.
            if (e.count != 0 || e.negated) {
                elements_.push_back(e);
            }
        } else {
            element e{element::literal};
            e.folded = fold(c);
            elements_.push_back(e);
        }
    }
}

bool jet_sql_like_pattern::element_matches(const element& e, char32_t c) const {
    switch (e.kind) {
        case element::literal:
            return fold(c) == e.folded;
        case element::any_one:
            return true;
        case element::digit:
            return c >= U'0' && c <= U'9';
        case element::set: {
            const char32_t folded = fold(c);
            bool inside = false;
            for (size_t r = e.first; r < e.first + e.count && !inside; ++r) {
                const range& span = ranges_[r];
                inside = (c >= span.low && c <= span.high) ||
                         (folded >= fold(span.low) && folded <= fold(span.high));
            }
            return inside != e.negated;
        }
        case element::any_run:
            break;
    }
    return false;
}

bool jet_sql_like_pattern::matches(std::u16string_view text) const {
    // Greedy matching that backtracks only to the last *: every other element takes
    // exactly one character, so this is complete and needs no more than
    // O(text * pattern) steps.
    size_t p = 0;
    size_t t = 0;
    size_t star_p = SIZE_MAX;
    size_t star_t = 0;
    while (t < text.size()) {
        if (p < elements_.size() && elements_[p].kind == element::any_run) {
            star_p = p++;
            star_t = t;
            continue;
        }
        if (p < elements_.size()) {
            size_t next = t;
            const char32_t c = next_code_point(text, next);
            if (element_matches(elements_[p], c)) {
                ++p;
                t = next;
                continue;
            }
        }
        if (star_p == SIZE_MAX) {
            return false;
        }
        p = star_p + 1;
        next_code_point(text, star_t);
        t = star_t;
    }
    while (p < elements_.size() && elements_[p].kind == element::any_run) {
        ++p;
    }
    return p == elements_.size();
}
