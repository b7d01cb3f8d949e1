#pragma once

#include <string_view>
#include <vector>

// Access's LIKE patterns: * any run of characters, ? one character, # one digit,
// [abc], [a-z] and [!a-z] one character of (or not of) a set; anything else stands for
// itself, compared without regard to case as Access compares text.
class jet_sql_like_pattern {
  public:
    // Throws jet_sql_error 93 for a set that is not closed.
    explicit jet_sql_like_pattern(std::u16string_view pattern);

    bool matches(std::u16string_view text) const;

  private:
    struct element {
        enum kind_t : unsigned char { literal, any_one, any_run, digit, set } kind;
        bool negated = false;
        char32_t folded = 0;  // literal
        size_t first = 0;     // set: its ranges in ranges_
        size_t count = 0;
    };
    struct range {
        char32_t low;
        char32_t high;
    };

    bool element_matches(const element& e, char32_t c) const;

    std::vector<element> elements_;
    std::vector<range> ranges_;
};
