#include "tk/text/tk_code_page.h"

#include <gtest/gtest.h>

#include "support_locale_scope.h"
#include "tk/files/tk_exe_path.h"

namespace {

TEST(tk_code_page_test, utf8_locale_round_trips_every_plane) {
    locale_scope scope("C.UTF-8");
    ASSERT_TRUE(scope.ok());
    const std::u16string text = u"Gr\u00f6\u00dfe \u20ac \u4e2d \U0001F600";
    const std::string narrow = tk_wide_to_ansi(text);
    EXPECT_EQ(narrow,
              "Gr\xC3\xB6\xC3\x9F"
              "e \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80");
    EXPECT_EQ(tk_ansi_to_wide(narrow), text);
    EXPECT_EQ(tk_ansi_to_wide("bad \xFF byte"), u"bad \uFFFD byte");
}

TEST(tk_code_page_test, ascii_locale_substitutes_what_it_cannot_hold) {
    locale_scope scope("C");
    ASSERT_TRUE(scope.ok());
    EXPECT_EQ(tk_wide_to_ansi(u"caf\u00e9 \u20ac"), "caf? ?");
    EXPECT_EQ(tk_ansi_to_wide("plain"), u"plain");
    const std::u16string high = tk_ansi_to_wide("\xE9");
    ASSERT_EQ(high.size(), 1u);
    EXPECT_NE(high[0], u'\u00e9');
}

TEST(tk_code_page_test, empty_input_gives_empty_output) {
    EXPECT_EQ(tk_wide_to_ansi(u""), "");
    EXPECT_EQ(tk_ansi_to_wide(""), u"");
}

TEST(tk_code_page_test, executable_path_in_both_forms) {
    locale_scope scope("C.UTF-8");
    const std::string narrow = tk_executable_path();
    EXPECT_EQ(narrow.substr(narrow.rfind('/') + 1), "tk_tests");
    EXPECT_EQ(tk_executable_wpath(), tk_ansi_to_wide(narrow));
}

}  // namespace
