#include "tk/tk_exception.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tk/text/tk_wformat.h"
#include "tk/tk_error_converter.h"

namespace {

TEST(tk_exception_test, empty_message_reads_unknown_exception) {
    EXPECT_STREQ(tk_exception("", 0).what(), "Unknown exception");
    EXPECT_STREQ(tk_exception(1).what(), "Unknown exception");
    EXPECT_EQ(tk_exception("x", 1).level(), 1);
}

TEST(tk_exception_test, mail_assertion_hex_encodes_its_location) {
    tk_mail_assertion e("a", 7);
    EXPECT_EQ(e.message(), "Internal error: \ncode=615c37");
    EXPECT_EQ(e.level(), 2);
    EXPECT_EQ(e.code(), 0);
}

TEST(tk_exception_test, exception_ex_carries_the_system_text) {
    errno = ENOENT;
    tk_exception_ex e;
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(e.level(), 1);
    EXPECT_EQ(e.message(), "No such file or directory");
}

TEST(tk_error_converter_test, keeps_first_text_and_misses_give_empty) {
    const tk_error_entry table[] = {{-1032, "first"}, {5, "five"}, {-1032, "second"}};
    tk_error_converter converter(3, table);
    EXPECT_EQ(converter.convert(-1032), "first");
    EXPECT_EQ(converter.convert(5), "five");
    EXPECT_EQ(converter.convert(6), "");
    EXPECT_THROW(tk_error_converter(0, nullptr), tk_mail_assertion);
}

TEST(tk_wformat_test, formats_like_printf_with_utf16_strings) {
    EXPECT_EQ(tk_wformat(u"%s%05d", u"T", 42), u"T00042");
    EXPECT_EQ(tk_wformat(u"[%-4s|%4s]", u"ab", u"cd"), u"[ab  |  cd]");
    EXPECT_EQ(tk_wformat(u"%c%%%lld %u %.2f %08X", u'\u00e9', -5LL, 7u, 1.5, 255u),
              u"\u00e9%-5 7 1.50 000000FF");
    EXPECT_EQ(tk_wformat(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
}

}  // namespace
