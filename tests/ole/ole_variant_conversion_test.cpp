#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ole/ole_variant.h"
#include "support_locale_scope.h"
#include "support_trace_capture.h"
#include "tk/tk_exception.h"

namespace {

DECIMAL make_decimal(std::uint64_t low, std::uint8_t scale, bool negative, std::uint32_t high = 0) {
    return DECIMAL{0, scale, static_cast<std::uint8_t>(negative ? DECIMAL_NEG : 0), high, low};
}

SYSTEMTIME make_time(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return SYSTEMTIME{static_cast<std::uint16_t>(y),
                      static_cast<std::uint16_t>(mo),
                      0,
                      static_cast<std::uint16_t>(d),
                      static_cast<std::uint16_t>(h),
                      static_cast<std::uint16_t>(mi),
                      static_cast<std::uint16_t>(s),
                      static_cast<std::uint16_t>(ms)};
}

struct text_case {
    const char* label;
    std::function<ole_variant()> make;
    VARTYPE type;
    const char* text;
};

TEST(to_string, prints_each_type_in_its_form) {
    const locale_scope utf8("C.UTF-8");
    const text_case cases[] = {
        {"empty", [] { return ole_variant(); }, VT_EMPTY, ""},
        {"null", [] { return ole_variant::null_value(); }, VT_NULL, ""},
        {"short", [] { return ole_variant(static_cast<short>(-32768)); }, VT_I2, "-32768"},
        {"int", [] { return ole_variant(std::numeric_limits<int>::min()); }, VT_I4, "-2147483648"},
        {"char", [] { return ole_variant('A'); }, VT_I1, "65"},
        {"signed char", [] { return ole_variant(static_cast<signed char>(-1)); }, VT_I1, "-1"},
        {"byte", [] { return ole_variant(static_cast<unsigned char>(255)); }, VT_UI1, "255"},
        {"ushort", [] { return ole_variant(static_cast<unsigned short>(65535)); }, VT_UI2, "65535"},
        {"uint", [] { return ole_variant(4294967295u); }, VT_UI4, "4294967295"},
        {"long", [] { return ole_variant(std::numeric_limits<long>::min()); }, VT_I8,
         "-9223372036854775808"},
        {"long long", [] { return ole_variant(-5LL); }, VT_I8, "-5"},
        {"int64_t", [] { return ole_variant(std::int64_t{1} << 40); }, VT_I8, "1099511627776"},
        {"unsigned long", [] { return ole_variant(std::numeric_limits<unsigned long>::max()); },
         VT_UI8, "18446744073709551615"},
        {"unsigned long long", [] { return ole_variant(7ULL); }, VT_UI8, "7"},
        {"float", [] { return ole_variant(1.5f); }, VT_R4, "1.500000e+00"},
        {"double", [] { return ole_variant(0.1); }, VT_R8, "1.000000000000000e-01"},
        {"true", [] { return ole_variant(true); }, VT_BOOL, "1"},
        {"false", [] { return ole_variant(false); }, VT_BOOL, "0"},
        {"currency", [] { return ole_variant(CY{123456}); }, VT_CY, "12.3456"},
        {"whole currency", [] { return ole_variant(CY{-50000}); }, VT_CY, "-5"},
        {"zero currency", [] { return ole_variant(CY{0}); }, VT_CY, "0"},
        {"decimal", [] { return ole_variant(make_decimal(150, 2, false)); }, VT_DECIMAL, "1.5"},
        {"negative decimal", [] { return ole_variant(make_decimal(5, 3, true)); }, VT_DECIMAL,
         "-0.005"},
        {"negative zero decimal", [] { return ole_variant(make_decimal(0, 2, true)); }, VT_DECIMAL,
         "0"},
        {"decimal with no valid scale", [] { return ole_variant(make_decimal(5, 29, false)); },
         VT_DECIMAL, ""},
        {"date and time", [] { return ole_variant(make_time(2001, 2, 3, 10, 20, 30, 600)); },
         VT_DATE, "2001-02-03 10:20:30"},
        {"date at midnight", [] { return ole_variant(make_time(2001, 2, 3)); }, VT_DATE,
         "2001-02-03"},
        {"time only", [] { return ole_variant(make_time(0, 0, 0, 8)); }, VT_DATE,
         "0000-00-00 08:00:00"},
        {"wide C string", [] { return ole_variant(u"h\u00e9llo"); }, VT_BSTR, "h\xc3\xa9llo"},
        {"narrow string", [] { return ole_variant(std::string("h\xc3\xa9llo")); }, VT_BSTR,
         "h\xc3\xa9llo"},
        {"narrow C string", [] { return ole_variant("abc"); }, VT_BSTR, "abc"},
        {"wide string with a zero", [] { return ole_variant(std::u16string(u"ab\0cd", 5)); },
         VT_BSTR, "ab"},
        {"one byte", [] { return ole_variant(ole_byte_array{0xAB}); }, VT_UI1_ARRAY, "0xAB"},
        {"bytes",
         [] {
             const std::uint8_t bytes[] = {0x00, 0x0F, 0xF0};
             return ole_variant(std::size_t{3}, bytes);
         },
         VT_UI1_ARRAY, "0x000FF0"},
        {"no bytes", [] { return ole_variant(ole_byte_array{}); }, VT_UI1_ARRAY, ""},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.label);
        const ole_variant value = c.make();
        EXPECT_EQ(value.vartype(), c.type);
        EXPECT_EQ(value.to_string(), c.text);
        if (value.vartype() != VT_BSTR) {
            // Every other text is ASCII: the wide form is the same characters.
            const std::string narrow = c.text;
            EXPECT_EQ(value.to_wstring(), std::u16string(narrow.begin(), narrow.end()));
        }
    }
}

TEST(to_wstring, copies_a_string_up_to_its_first_zero) {
    EXPECT_EQ(ole_variant(u"h\u00e9llo \U0001F600").to_wstring(), u"h\u00e9llo \U0001F600");
    EXPECT_EQ(ole_variant(std::u16string(u"ab\0cd", 5)).to_wstring(), u"ab");
    EXPECT_EQ(ole_variant(std::u16string(u"ab\0cd", 5)).get_wstring().size(), 5u);
}

TEST(to_string, narrows_strings_to_the_locales_character_set) {
    const locale_scope ascii("C");
    EXPECT_EQ(ole_variant(u"h\u00e9llo").to_string(), "h?llo");
    const locale_scope latin("C.UTF-8");
    EXPECT_EQ(ole_variant(u"h\u00e9llo").to_string(), "h\xc3\xa9llo");
}

TEST(to_string, cuts_long_binary_values_in_the_text_only) {
    const ole_byte_array bytes(0x50000 + 3, 0x5A);
    const ole_variant value(bytes);
    const std::string text = value.to_string();
    EXPECT_EQ(text.size(), 2u + 0x50000u * 2u);
    EXPECT_EQ(text.substr(0, 6), "0x5A5A");
    const std::uint8_t* data = nullptr;
    EXPECT_EQ(value.get_bytes(data), bytes.size());
}

TEST(to_wstring_into, reuses_the_buffer_and_matches_to_wstring) {
    std::u16string buffer;
    buffer.reserve(64);
    const auto* storage = buffer.data();
    for (const ole_variant& value :
         {ole_variant(42), ole_variant(u"text"), ole_variant(CY{-12345}), ole_variant(2.5)}) {
        value.to_wstring_into(buffer);
        EXPECT_EQ(buffer, value.to_wstring());
        EXPECT_EQ(buffer.data(), storage);
    }
}

struct double_case {
    const char* label;
    ole_variant value;
    double expected;
};

TEST(to_double, converts_every_numeric_type) {
    const double_case cases[] = {
        {"empty", ole_variant(), 0.0},
        {"null", ole_variant::null_value(), 0.0},
        {"true is -1", ole_variant(true), -1.0},
        {"short", ole_variant(static_cast<short>(-7)), -7.0},
        {"int", ole_variant(123456), 123456.0},
        {"float", ole_variant(0.5f), 0.5},
        {"double", ole_variant(-2.25), -2.25},
        {"currency", ole_variant(CY{123456}), 12.3456},
        {"decimal", ole_variant(make_decimal(1, 1, false)), 0.1},
        {"signed byte", ole_variant(static_cast<signed char>(-128)), -128.0},
        {"byte", ole_variant(static_cast<unsigned char>(200)), 200.0},
        {"ushort", ole_variant(static_cast<unsigned short>(65535)), 65535.0},
        {"uint with the top bit", ole_variant(4294967295u), 4294967295.0},
        // the whole 64-bit values, not their low 32 bits
        {"int64 beyond 32 bits", ole_variant(5000000000LL), 5000000000.0},
        {"negative int64", ole_variant(-5000000000LL), -5000000000.0},
        {"uint64 max", ole_variant(std::numeric_limits<std::uint64_t>::max()),
         18446744073709551615.0},
    };
    for (const double_case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.to_double(), c.expected);
    }
}

TEST(to_double, of_a_string_or_date_is_an_internal_error) {
    EXPECT_THROW((void)ole_variant(u"1").to_double(), tk_mail_assertion);
    EXPECT_THROW((void)ole_variant(make_time(2001, 2, 3)).to_double(), tk_mail_assertion);
    EXPECT_THROW((void)ole_variant(ole_byte_array{1}).to_double(), tk_mail_assertion);
}

struct long_case {
    const char* label;
    ole_variant value;
    std::int32_t expected;
};

TEST(to_long, converts_what_fits_32_bits) {
    const long_case cases[] = {
        {"empty", ole_variant(), 0},
        {"null", ole_variant::null_value(), 0},
        {"short", ole_variant(static_cast<short>(-5)), -5},
        {"true", ole_variant(true), -1},
        {"signed byte", ole_variant(static_cast<signed char>(-1)), -1},
        {"int", ole_variant(std::numeric_limits<int>::min()), std::numeric_limits<int>::min()},
        {"byte", ole_variant(static_cast<unsigned char>(255)), 255},
        {"ushort", ole_variant(static_cast<unsigned short>(65535)), 65535},
        {"uint in range", ole_variant(2147483647u), 2147483647},
        {"double toward zero", ole_variant(-3.9), -3},
        {"float toward zero", ole_variant(2.7f), 2},
        {"decimal half to even down", ole_variant(make_decimal(25, 1, false)), 2},
        {"decimal half to even up", ole_variant(make_decimal(35, 1, false)), 4},
        {"negative decimal", ole_variant(make_decimal(2147483648ULL, 0, true)),
         std::numeric_limits<int>::min()},
        {"int64 at the low end", ole_variant(-2147483648LL), std::numeric_limits<int>::min()},
        {"int64 at the high end", ole_variant(2147483647LL), 2147483647},
        {"uint64 small", ole_variant(12ULL), 12},
        {"currency half to even down", ole_variant(CY{25000}), 2},
        {"currency half to even up", ole_variant(CY{35000}), 4},
        {"negative currency", ole_variant(CY{-25001}), -3},
        {"currency at the low end", ole_variant(CY{-21474836480000LL}),
         std::numeric_limits<int>::min()},
    };
    for (const long_case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.to_long(), c.expected);
    }
}

TEST(to_long, refuses_values_outside_32_bits_as_a_record_error) {
    const std::pair<const char*, ole_variant> cases[] = {
        {"int64 above", ole_variant(2147483648LL)},
        {"int64 below", ole_variant(-2147483649LL)},
        {"int64 far", ole_variant(std::int64_t{1} << 40)},
        {"uint64 max", ole_variant(std::numeric_limits<std::uint64_t>::max())},
        {"uint above int max", ole_variant(4294967295u)},
        {"double too large", ole_variant(1e10)},
        {"double not a number", ole_variant(std::nan(""))},
        {"decimal too large", ole_variant(make_decimal(10000000000ULL, 0, false))},
        {"currency too large", ole_variant(CY{21474836480000LL})},
        {"decimal with no valid scale", ole_variant(make_decimal(1, 29, false))},
    };
    for (const auto& [label, value] : cases) {
        SCOPED_TRACE(label);
        try {
            (void)value.to_long();
            ADD_FAILURE() << "no exception";
        } catch (const tk_mail_assertion&) {
            ADD_FAILURE() << "an internal error instead of a record error";
        } catch (const tk_exception& e) {
            EXPECT_EQ(e.level(), tk_exception::level_error);
            EXPECT_NE(e.message().find("does not fit a 32-bit integer"), std::string::npos);
        }
    }
}

TEST(to_long, of_strings_and_dates_is_an_internal_error) {
    EXPECT_THROW((void)ole_variant(u"1").to_long(), tk_mail_assertion);
    EXPECT_THROW((void)ole_variant(make_time(2001, 2, 3)).to_long(), tk_mail_assertion);
}

TEST(conversions, write_their_traces) {
    trace_capture trace;
    (void)ole_variant(true).to_string();
    (void)ole_variant(CY{1}).to_double();
    (void)ole_variant(5000000000LL).to_double();
    (void)ole_variant(ole_byte_array{1}).to_string();
    EXPECT_TRUE(trace.has_line("ole_variant::ctor from bool (1)"));
    EXPECT_TRUE(trace.has_line("ole_variant::to_string (vt=0000000B)"));
    EXPECT_TRUE(trace.has_line("to_string - bool: -1"));
    EXPECT_TRUE(trace.has_line("from CURRECY: res=0.0001, hr=00000000"));
    EXPECT_TRUE(trace.has_line("ole_variant::ctor(hyper, 5000000000)"));
    EXPECT_TRUE(trace.has_line("ole_variant::to_double(00000014)"));
    EXPECT_TRUE(trace.has_line("Converting VT_ARRAY"));
}

}  // namespace
