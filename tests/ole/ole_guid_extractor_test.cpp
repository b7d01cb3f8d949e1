#include <gtest/gtest.h>

#include <string>

#include "ole/ole_guid_extractor.h"

namespace {

struct guid_case {
    const char16_t* text;
    const char16_t* guid;
    const char16_t* digits;
};

TEST(guid_extractor, finds_the_guid_after_the_word) {
    const guid_case cases[] = {
        {u"guid {12345678-9ABC-DEF0-1234-56789ABCDEF0} in a property",
         u"{12345678-9ABC-DEF0-1234-56789ABCDEF0}", u"123456789ABCDEF0123456789ABCDEF0"},
        {u"s_GUID = {00000000-1111-2222-3333-444444444444} x",
         u"{00000000-1111-2222-3333-444444444444}", u"00000000111122223333444444444444"},
        {u"a guid but no brace anywhere in this long enough text", u"", u""},
        {u"no such word here, though { is present in this text", u"", u""},
        // under 45 characters: no GUID, whatever the text holds
        {u"guid{12345678-9ABC-DEF0-1234-56789ABCDEF0}", u"", u""},
    };
    for (const guid_case& c : cases) {
        const ole_guid_extractor extractor(c.text);
        EXPECT_EQ(extractor.has_guid(), std::u16string(c.guid).size() != 0);
        EXPECT_EQ(extractor.get_guid(), c.guid);
        EXPECT_EQ(extractor.get_guid_digits(), c.digits);
    }
}

TEST(guid_extractor, stays_inside_a_text_cut_after_the_brace) {
    const ole_guid_extractor extractor(u"guid                                         {1234");
    EXPECT_TRUE(extractor.has_guid());
    EXPECT_EQ(extractor.get_guid(), u"{1234");
    EXPECT_EQ(extractor.get_guid_digits(), u"1234");
}

}  // namespace
