#include "tk/text/tk_string.h"

#include <gtest/gtest.h>

#include "tk/tk_exception.h"

namespace {

TEST(tk_trim_test, removes_only_blanks_at_both_ends) {
    const struct {
        std::u16string text;
        std::u16string trimmed;
    } cases[] = {
        {u"  a b  ", u"a b"},       {u"    ", u""}, {u"", u""}, {u"\ta\t", u"\ta\t"},
        {u" \u00a0x ", u"\u00a0x"}, {u"x", u"x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tk_trim(c.text), c.trimmed);
        EXPECT_EQ(tk_trim(std::string(c.text.begin(), c.text.end())).size(), c.trimmed.size());
    }
    EXPECT_EQ(tk_trim(std::string("  a b  ")), "a b");
    EXPECT_EQ(tk_trim_leading(u"  a  "), u"a  ");
    EXPECT_EQ(tk_trim_trailing(u"  a  "), u"  a");
    EXPECT_EQ(tk_trim_leading(u"   "), u"");
    EXPECT_EQ(tk_trim_trailing(u"   "), u"");
}

TEST(tk_wstring_test, to_upper_changes_only_a_to_z) {
    EXPECT_EQ(tk_wstring::to_upper(u"order_lines9"), u"ORDER_LINES9");
    EXPECT_EQ(tk_wstring::to_upper(u"stra\u00dfe d\u00e9j\u00e0 \u03b1"),
              u"STRA\u00dfE D\u00e9J\u00e0 \u03b1");
}

TEST(tk_hex_dump_test, writes_two_upper_case_digits_per_byte_and_a_terminator) {
    const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    char out[9];
    std::fill(std::begin(out), std::end(out), 'x');
    tk_hex_dump(bytes, 4, out);
    EXPECT_STREQ(out, "000FA5FF");
    tk_hex_dump(bytes, 0, out);
    EXPECT_STREQ(out, "");
    try {
        tk_hex_dump(bytes, 4, nullptr);
        FAIL();
    } catch (const tk_mail_assertion& e) {
        EXPECT_EQ(e.message(),
                  "Internal error: \ncode=" + tk_mail_assertion::location_code("tk_utils", 661));
    }
}

}  // namespace
