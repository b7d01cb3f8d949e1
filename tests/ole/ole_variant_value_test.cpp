#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "ole/ole_variant.h"
#include "support_locale_scope.h"
#include "support_trace_capture.h"
#include "tk/tk_exception.h"

namespace {

TEST(copies, are_deep_for_byte_strings) {
    auto source = std::make_unique<ole_variant>(ole_byte_array{1, 2, 3});
    const ole_variant copy(*source);
    ole_variant assigned;
    assigned = *source;
    source.reset();
    for (const ole_variant* value : std::initializer_list<const ole_variant*>{&copy, &assigned}) {
        const std::uint8_t* bytes = nullptr;
        ASSERT_EQ(value->get_bytes(bytes), 3u);
        EXPECT_EQ(bytes[0], 1);
        EXPECT_EQ(bytes[2], 3);
        EXPECT_EQ(value->vartype(), VT_UI1_ARRAY);
    }
}

TEST(copies, keep_the_side_slots_and_strings) {
    const SYSTEMTIME when{2001, 2, 0, 3, 10, 20, 30, 600};
    const ole_variant values[] = {ole_variant(when),
                                  ole_variant(-5000000000LL),
                                  ole_variant(18000000000000000000ULL),
                                  ole_variant(u"text"),
                                  ole_variant(DECIMAL{0, 2, DECIMAL_NEG, 1, 2}),
                                  ole_variant(CY{7})};
    for (const ole_variant& value : values) {
        SCOPED_TRACE(value.vartype());
        ole_variant assigned(42);
        assigned = value;
        const ole_variant copied(value);
        for (const ole_variant* copy :
             std::initializer_list<const ole_variant*>{&assigned, &copied}) {
            EXPECT_EQ(copy->vartype(), value.vartype());
            EXPECT_EQ(copy->to_string(), value.to_string());
            SYSTEMTIME a{}, b{};
            copy->get_systemtime(a);
            value.get_systemtime(b);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        }
    }
}

TEST(copies, assignment_to_itself_changes_nothing) {
    ole_variant value(ole_byte_array{9});
    ole_variant& same = value;
    value = same;
    EXPECT_EQ(value.to_string(), "0x09");
}

TEST(moves, leave_the_source_empty_and_the_target_whole) {
    ole_variant source(u"a string longer than the small buffer");
    const char16_t* storage = source.get_wstring().data();
    ole_variant moved(std::move(source));
    EXPECT_EQ(moved.get_wstring().data(), storage);
    EXPECT_EQ(source.vartype(), VT_EMPTY);  // NOLINT(bugprone-use-after-move)

    ole_variant target(ole_byte_array{1, 2});
    target = std::move(moved);
    EXPECT_EQ(target.to_string(), "a string longer than the small buffer");
    EXPECT_EQ(moved.vartype(), VT_EMPTY);  // NOLINT(bugprone-use-after-move)
}

TEST(get_systemtime, is_zero_for_anything_but_a_date) {
    SYSTEMTIME out{1, 1, 1, 1, 1, 1, 1, 1};
    ole_variant(5).get_systemtime(out);
    EXPECT_EQ(out.wYear, 0);
    EXPECT_EQ(out.wMilliseconds, 0);
    ole_variant(SYSTEMTIME{2001, 2, 0, 3, 4, 5, 6, 7}).get_systemtime(out);
    EXPECT_EQ(out.wYear, 2001);
    EXPECT_EQ(out.wMilliseconds, 7);
}

TEST(get_bytes, answers_empty_values_and_refuses_other_types) {
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(1);
    EXPECT_EQ(ole_variant::null_value().get_bytes(bytes), 0u);
    EXPECT_EQ(ole_variant().get_bytes(bytes), 0u);
    EXPECT_THROW((void)ole_variant(5).get_bytes(bytes), tk_mail_assertion);
    EXPECT_THROW((void)ole_variant(u"ab").get_bytes(bytes), tk_mail_assertion);
}

TEST(attach, replaces_the_value_in_place) {
    const locale_scope utf8("C.UTF-8");
    ole_variant value(12);
    value.attach_wstring(std::u16string(u"a\0b", 3));
    EXPECT_EQ(value.vartype(), VT_BSTR);
    EXPECT_EQ(value.get_wstring().size(), 3u);
    value.attach_string("caf\xc3\xa9");
    EXPECT_EQ(value.get_wstring(), u"caf\u00e9");

    const std::uint8_t bytes[] = {1, 2, 3};
    value.attach_binary(3, bytes);
    EXPECT_EQ(value.to_string(), "0x010203");
    value.allocate_safe_array(2);
    EXPECT_EQ(value.to_string(), "0x0102");
    value.allocate_safe_array(4);
    EXPECT_EQ(value.to_string(), "0x01020000");
    value.attach_binary(ole_byte_array{});
    EXPECT_EQ(value.vartype(), VT_UI1_ARRAY);
    EXPECT_EQ(value.to_string(), "");
    EXPECT_THROW(value.attach_binary(1, nullptr), tk_mail_assertion);
}

TEST(refill, keeps_the_string_capacity_for_the_next_row) {
    ole_variant cell(u"first value of some length");
    const char16_t* storage = cell.get_wstring().data();
    cell = ole_variant(5);
    cell.attach_wstring(std::u16string_view(u"second value"));
    EXPECT_EQ(cell.get_wstring().data(), storage);
    cell.set_null();
    EXPECT_EQ(cell.vartype(), VT_NULL);
    EXPECT_EQ(cell.to_string(), "");
}

TEST(from_date_number, builds_a_date_or_nothing) {
    const ole_variant date = ole_variant::from_date_number(-1.25);
    EXPECT_EQ(date.vartype(), VT_DATE);
    EXPECT_EQ(date.to_string(), "1899-12-29 06:00:00");
    EXPECT_EQ(date.get_date_number(), -1.25);
    EXPECT_EQ(ole_variant::from_date_number(1e9).vartype(), VT_EMPTY);
}

TEST(systemtime_constructor, keeps_a_date_it_cannot_number) {
    trace_capture trace;
    const ole_variant time_only(SYSTEMTIME{0, 0, 0, 0, 8, 0, 0, 0});
    EXPECT_EQ(time_only.vartype(), VT_DATE);
    EXPECT_EQ(time_only.to_string(), "0000-00-00 08:00:00");
    EXPECT_TRUE(trace.has_line("Construct ole_variant from SYSTEMTIME"));
    EXPECT_TRUE(trace.has_line("Failed to convert SYSTEMTIME->VARIANT"));
    EXPECT_EQ(ole_variant(SYSTEMTIME{2001, 2, 0, 3, 0, 0, 0, 0}).get_date_number(), 36925.0);
}

TEST(is_string_or_date_type, names_strings_and_dates) {
    EXPECT_TRUE(ole_variant::is_string_or_date_type(VT_BSTR));
    EXPECT_TRUE(ole_variant::is_string_or_date_type(VT_DATE));
    EXPECT_FALSE(ole_variant::is_string_or_date_type(VT_I4));
    EXPECT_FALSE(ole_variant::is_string_or_date_type(VT_UI1_ARRAY));
}

TEST(safe_array_size, counts_the_bytes) {
    trace_capture trace;
    EXPECT_EQ(get_safe_array_size(ole_byte_array(5)), 5u);
    EXPECT_EQ(get_safe_array_size(ole_byte_array()), 0u);
    EXPECT_TRUE(trace.has_line("lower=0, upper=4"));
    EXPECT_TRUE(trace.has_line("lower=0, upper=-1"));
}

}  // namespace
