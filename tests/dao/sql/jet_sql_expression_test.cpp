// Access's answers for single expressions, run as queries over a one-row table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/jet_sql_session.h"
#include "jet_sql_memory_source.h"
#include "tk/text/tk_utf.h"

namespace {

struct expected {
    jet_sql_value_kind kind = jet_sql_value_kind::null;
    std::int64_t integer = 0;
    double real = 0;
    std::u16string text;
};

expected null_value() {
    return {};
}
expected integer(std::int64_t value) {
    return {jet_sql_value_kind::integer, value, 0, {}};
}
expected boolean(bool value) {
    return {jet_sql_value_kind::boolean, value ? -1 : 0, 0, {}};
}
expected money(std::int64_t ten_thousandths) {
    return {jet_sql_value_kind::currency, ten_thousandths, 0, {}};
}
expected real(double value) {
    return {jet_sql_value_kind::real, 0, value, {}};
}
expected date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return {jet_sql_value_kind::date,
            0,
            jet_sql_date_value({year, month, day, hour, minute, second, 0}),
            {}};
}
expected text(std::u16string value) {
    return {jet_sql_value_kind::text, 0, 0, std::move(value)};
}
expected decimal(std::u16string value) {
    return {jet_sql_value_kind::decimal, 0, 0, std::move(value)};
}

struct expression_case {
    const char16_t* expression;
    expected answer;
    jet_sql_type type = jet_sql_null_type;  // the result column's type, when it matters
};

std::string show(const char16_t* expression) {
    return tk_utf16_to_utf8(expression);
}

// One row: d 2003-01-02 10:20:30, n Null, t 'Hello', m 12.34 (Currency), i 7, b Yes,
// dec 12.500000 (Decimal(10,6)), e '' (empty text), s 1.1 (Single).
class jet_sql_expression : public ::testing::Test {
  protected:
    void SetUp() override {
        source_.add_table(
            u"One",
            {{u"d", jet_sql_date, 8},
             {u"n", jet_sql_long, 4},
             {u"t", jet_sql_text, 20},
             {u"m", jet_sql_currency, 8},
             {u"i", jet_sql_long, 4},
             {u"b", jet_sql_boolean, 1},
             {u"dec", jet_sql_decimal, 16, 10, 6},
             {u"e", jet_sql_text, 20},
             {u"s", jet_sql_single, 4}},
            {{date_cell(2003, 1, 2, 10, 20, 30), null_cell(), text_cell(u"Hello"),
              money_cell(123400), int_cell(7), int_cell(-1), decimal_cell("12.500000"),
              text_cell(u""), real_cell(static_cast<double>(1.1f))}});
    }

    void check(const expression_case& c) {
        SCOPED_TRACE(show(c.expression));
        const std::u16string sql = u"SELECT " + std::u16string(c.expression) + u" AS x FROM One";
        std::unique_ptr<jet_sql_cursor> cursor;
        try {
            cursor = session_.open(sql);
            ASSERT_TRUE(cursor->next());
        } catch (const jet_sql_error& error) {
            FAIL() << error.number() << ": " << error.what();
        }
        if (c.type != jet_sql_null_type) {
            EXPECT_EQ(cursor->columns()[0].type, c.type);
        }
        const jet_sql_value value = cursor->value(0);
        ASSERT_EQ(static_cast<int>(value.kind), static_cast<int>(c.answer.kind));
        switch (value.kind) {
            case jet_sql_value_kind::real:
            case jet_sql_value_kind::date:
                EXPECT_NEAR(value.real, c.answer.real,
                            1e-9 * std::max(1.0, std::fabs(c.answer.real)));
                break;
            case jet_sql_value_kind::text:
            case jet_sql_value_kind::decimal:
                EXPECT_EQ(tk_utf16_to_utf8(value.text), tk_utf16_to_utf8(c.answer.text));
                break;
            case jet_sql_value_kind::null:
                break;
            default:
                EXPECT_EQ(value.integer, c.answer.integer);
        }
        EXPECT_FALSE(cursor->next());
    }

    jet_sql_memory_source source_;
    jet_sql_session session_{source_};
};

const expression_case arithmetic_cases[] = {
    {u"7/2", real(3.5), jet_sql_double},
    {u"7\\2", integer(3), jet_sql_long},
    {u"-7\\2", integer(-3)},
    {u"7.5\\2", integer(4)},  // operands are rounded first: 8 \ 2
    {u"-7 Mod 3", integer(-1), jet_sql_long},
    {u"7 Mod -3", integer(1)},
    {u"5.5 Mod 3", integer(0)},  // 6 Mod 3
    {u"2^3", real(8), jet_sql_double},
    {u"-2^2", real(-4)},
    {u"2^-1", real(0.5)},
    {u"1 + 2 * 3", integer(7), jet_sql_long},
    {u"(1 + 2) * 3", integer(9)},
    {u"10 - 2 - 3", integer(5)},
    {u"1 + 2.5", real(3.5), jet_sql_double},
    {u"3000000000", real(3e9), jet_sql_double},
    {u"1 + Null", null_value()},
    {u"Null * 2", null_value()},
    {u"[i] * 2", integer(14), jet_sql_long},
    {u"[n] + 1", null_value()},
    {u"[m] * 2", money(246800), jet_sql_currency},
    {u"[m] + 1", money(133400), jet_sql_currency},
    {u"[m] - [m]", money(0), jet_sql_currency},
    {u"[m] * 1.5", money(185100), jet_sql_currency},
    {u"[m] / 2", real(6.17), jet_sql_double},
    {u"[dec] + 1", real(13.5), jet_sql_double},
    {u"-[m]", money(-123400), jet_sql_currency},
    {u"'1' + 2", real(3)},
    {u"[s] * 2", real(static_cast<double>(1.1f) * 2), jet_sql_double},
};

const expression_case text_cases[] = {
    {u"'a' & 1", text(u"a1"), jet_sql_text},
    {u"1 & 2", text(u"12")},
    {u"Null & 'x'", text(u"x")},
    {u"'x' & Null", text(u"x")},
    {u"Null & Null", null_value()},
    {u"'a' + 'b'", text(u"ab"), jet_sql_text},
    {u"Null + 'x'", null_value()},
    {u"'x' + [n]", null_value()},
    {u"[t] & ' ' & [i]", text(u"Hello 7")},
    {u"[m] & ''", text(u"12.34")},
    {u"1.5 & ''", text(u"1.5")},
    {u"(0.1 + 0.2) & ''", text(u"0.3")},
    {u"#1/2/2003# & ''", text(u"1/2/2003")},
    {u"[d] & ''", text(u"1/2/2003 10:20:30 AM")},
    {u"[dec] & ''", text(u"12.5")},
    {u"[s] & ''", text(u"1.1")},
    {u"True & ''", text(u"-1")},
    {u"\"double \"\"quoted\"\"\"", text(u"double \"quoted\"")},
    {u"'it''s'", text(u"it's")},
    {u"'[not] a name'", text(u"[not] a name")},
    {u"'-- not a comment'", text(u"-- not a comment")},
    {u"[e] & 'x'", text(u"x")},
    {u"[e]", text(u"")},
};

const expression_case comparison_cases[] = {
    {u"True", boolean(true), jet_sql_boolean},
    {u"False", boolean(false)},
    {u"Yes", boolean(true)},
    {u"No", boolean(false)},
    {u"1 = 1", boolean(true), jet_sql_boolean},
    {u"1 > 2", boolean(false)},
    {u"(1 = 1) = True", boolean(true)},
    {u"(1 = 1) = -1", boolean(true)},
    {u"(1 = 1) + 0", integer(-1)},
    {u"[b] = True", boolean(true)},
    {u"[b]", boolean(true), jet_sql_boolean},
    {u"Not [b]", boolean(false)},
    {u"Not True", boolean(false)},
    {u"Not 5", integer(-6), jet_sql_long},
    {u"1 - Not 0", integer(2)},
    {u"1 - Not 0 + 1", integer(3)},  // Not takes in 0 + 1
    {u"5 And 3", integer(1)},
    {u"5 Or 2", integer(7)},
    {u"True And Null", null_value()},
    {u"False And Null", boolean(false)},
    {u"True Or Null", boolean(true)},
    {u"True Xor False", boolean(true)},
    {u"True Eqv True", boolean(true)},
    {u"False Imp Null", boolean(true)},
    {u"[b] Xor (1 = 1)", boolean(false)},
    {u"'abc' = 'ABC'", boolean(true)},
    {u"'a' < 'B'", boolean(true)},
    {u"'B' > 'a'", boolean(true)},
    {u"[t] = 'hello'", boolean(true)},
    {u"'hello' = [t]", boolean(true)},
    {u"UCase([t]) = 'hello'", boolean(true)},
    {u"'é' = 'e'", boolean(false)},
    {u"[d] > #1/1/2003#", boolean(true)},
    {u"[d] < #1/2/2003#", boolean(false)},
    {u"[d] > '1/1/2003'", boolean(true)},
    {u"[m] > 12", boolean(true)},
    {u"[m] = 12.34", boolean(true)},
    {u"[dec] = 12.5", boolean(true)},
    {u"[n] = Null", null_value()},
    {u"Null Is Null", boolean(true)},
    {u"[n] Is Null", boolean(true)},
    {u"5 Is Not Null", boolean(true)},
    {u"5 Between 1 And 10", boolean(true)},
    {u"5 Not Between 1 And 4", boolean(true)},
    {u"'b' Between 'A' And 'C'", boolean(true)},
    {u"5 In (1, 5)", boolean(true)},
    {u"5 Not In (1, 2)", boolean(true)},
    {u"'B' In ('a', 'b')", boolean(true)},
    {u"[m] In (1, 12.34)", boolean(true)},
    {u"'Apple' Like 'A*'", boolean(true)},
    {u"'apple' Like 'A*'", boolean(true)},
    {u"'Banana' Like '[A-C]*'", boolean(true)},
    {u"'Dog' Like '[A-C]*'", boolean(false)},
    {u"'Dog' Like '[!A-C]*'", boolean(true)},
    {u"'a1' Like '?#'", boolean(true)},
    {u"'ab' Like '?#'", boolean(false)},
    {u"'a%' Like 'a%'", boolean(true)},
    {u"'ab' Like 'a%'", boolean(false)},
    {u"'ab' Like 'a_'", boolean(false)},
    {u"'a*b' Like 'a[*]b'", boolean(true)},
    {u"'axb' Like 'a[*]b'", boolean(false)},
    {u"'abc' Not Like 'b*'", boolean(true)},
    {u"'' Like '*'", boolean(true)},
    {u"[n] Like '*'", null_value()},
    {u"[d] Like '*2003*'", boolean(true)},
    {u"'aXbXc' Like '*x*x*'", boolean(true)},
};

const expression_case date_cases[] = {
    {u"#1/2/2003#", date(2003, 1, 2), jet_sql_date},
    {u"#2003-01-02#", date(2003, 1, 2)},
    {u"#Jan 2, 2003#", date(2003, 1, 2)},
    {u"#2 January 2003#", date(2003, 1, 2)},
    {u"#13/1/2003#", date(2003, 1, 13)},
    {u"#1/2/03#", date(2003, 1, 2)},
    {u"#1/2/45#", date(1945, 1, 2)},
    {u"#1/2/2003 10:20:30 PM#", date(2003, 1, 2, 22, 20, 30)},
    {u"#10:20#", date(1899, 12, 30, 10, 20)},
    {u"#12:00 AM#", date(1899, 12, 30)},
    {u"[d] + 7", date(2003, 1, 9, 10, 20, 30), jet_sql_date},
    {u"[d] - 1", date(2003, 1, 1, 10, 20, 30), jet_sql_date},
    {u"#1/3/2003# - #1/1/2003#", real(2), jet_sql_double},
    {u"Year(#1/2/2003#)", integer(2003), jet_sql_integer},
    {u"Month([d])", integer(1)},
    {u"Day([d])", integer(2)},
    {u"Hour([d])", integer(10)},
    {u"Minute([d])", integer(20)},
    {u"Second([d])", integer(30)},
    {u"Hour(#10:20:30 PM#)", integer(22)},
    {u"Year('1/2/2003')", integer(2003)},
    {u"Year([n])", null_value()},
    {u"Weekday(#1/5/2003#)", integer(1)},
    {u"Weekday(#1/5/2003#, 2)", integer(7)},
    {u"DateAdd('m', 1, #1/31/2003#)", date(2003, 2, 28), jet_sql_date},
    {u"DateAdd('d', 1, #12/31/2003#)", date(2004, 1, 1)},
    {u"DateAdd('yyyy', -1, #2/29/2004#)", date(2003, 2, 28)},
    {u"DateAdd('h', 25, #1/1/2003#)", date(2003, 1, 2, 1)},
    {u"DateAdd('q', 1, [d])", date(2003, 4, 2, 10, 20, 30)},
    {u"DateAdd('ww', 2, #1/1/2003#)", date(2003, 1, 15)},
    {u"DateDiff('d', #1/1/2003#, #1/31/2003#)", integer(30), jet_sql_long},
    {u"DateDiff('m', #1/31/2003#, #2/1/2003#)", integer(1)},
    {u"DateDiff('yyyy', #12/31/2002#, #1/1/2003#)", integer(1)},
    {u"DateDiff('h', #1/1/2003 10:59#, #1/1/2003 11:00#)", integer(1)},
    {u"DateDiff('n', #1/1/2003 10:59:59#, #1/1/2003 11:00:00#)", integer(1)},
    {u"DateDiff('ww', #1/4/2003#, #1/5/2003#)", integer(1)},
    {u"DateDiff('d', #1/31/2003#, #1/1/2003#)", integer(-30)},
    {u"DatePart('q', #5/1/2003#)", integer(2)},
    {u"DatePart('w', #1/5/2003#)", integer(1)},
    {u"DatePart('ww', #1/1/2003#)", integer(1)},
    {u"DatePart('y', #2/1/2003#)", integer(32)},
    {u"DatePart('yyyy', [d])", integer(2003)},
    {u"DateSerial(2003, 13, 1)", date(2004, 1, 1), jet_sql_date},
    {u"DateSerial(2003, 3, 0)", date(2003, 2, 28)},
    {u"DateSerial(99, 1, 1)", date(1999, 1, 1)},
    {u"DateSerial(2003, 1, 1) + 0.5", date(2003, 1, 1, 12)},
    {u"TimeSerial(25, 0, 0)", date(1899, 12, 31, 1)},
    {u"DateValue([d])", date(2003, 1, 2)},
    {u"TimeValue([d])", date(1899, 12, 30, 10, 20, 30)},
    {u"CDate('2003-01-02')", date(2003, 1, 2), jet_sql_date},
    {u"CDate(37623)", date(2003, 1, 2)},
    {u"MonthName(2)", text(u"February")},
    {u"MonthName(2, True)", text(u"Feb")},
    {u"WeekdayName(1)", text(u"Sunday")},
    {u"Year(Now()) >= 2020", boolean(true)},
    {u"Date() = Int(Now())", boolean(true)},
    {u"Now() - Date() < 1", boolean(true)},
    {u"Year(Date) > 2000", boolean(true)},
    {u"IsDate('1/2/2003')", boolean(true)},
    {u"IsDate('2/30/2003')", boolean(false)},
};

const expression_case function_cases[] = {
    {u"Mid('abcdef', 2, 3)", text(u"bcd"), jet_sql_text},
    {u"Mid('abcdef', 4)", text(u"def")},
    {u"Mid('abc', 5)", text(u"")},
    {u"Left('abc', 2)", text(u"ab")},
    {u"Left$('abc', 5)", text(u"abc")},
    {u"Right('abc', 2)", text(u"bc")},
    {u"Left([n], 2)", null_value()},
    {u"Len('abc')", integer(3), jet_sql_long},
    {u"Len([e])", integer(0)},
    {u"Len(Null)", null_value()},
    {u"Len(123)", integer(3)},
    {u"Len('😀')", integer(2)},
    {u"UCase('abc')", text(u"ABC")},
    {u"LCase('ÀB')", text(u"àb")},
    {u"UCase('straße')", text(u"STRASSE")},
    {u"Trim('  a b  ')", text(u"a b")},
    {u"LTrim('  a ')", text(u"a ")},
    {u"RTrim('  a ')", text(u"  a")},
    {u"InStr('abcabc', 'C')", integer(3), jet_sql_long},
    {u"InStr(4, 'abcabc', 'c')", integer(6)},
    {u"InStr(1, 'abc', 'C', 0)", integer(0)},
    {u"InStr('abc', '')", integer(1)},
    {u"InStr([n], 'a')", null_value()},
    {u"Replace('aXbx', 'x', '-')", text(u"aXb-")},
    {u"Replace('aXbx', 'x', '-', 1, -1, 1)", text(u"a-b-")},
    {u"Replace('abcabc', 'b', '', 3)", text(u"cac")},
    {u"Space(3)", text(u"   ")},
    {u"String(3, 'xy')", text(u"xxx")},
    {u"String(2, 65)", text(u"AA")},
    {u"StrComp('a', 'B')", integer(-1), jet_sql_integer},
    {u"StrComp('a', 'A')", integer(0)},
    {u"StrComp('a', 'A', 0)", integer(1)},
    {u"Asc('A')", integer(65)},
    {u"Chr(66)", text(u"B")},
    {u"StrReverse('abc')", text(u"cba")},
    {u"Nz(Null, 0)", integer(0), jet_sql_long},
    {u"Nz(Null)", text(u"")},
    {u"Nz(5, 0)", integer(5)},
    {u"Nz([n], 'none')", text(u"none")},
    {u"Nz([m], 0)", money(123400), jet_sql_currency},
    {u"IIf(1>2,'a','b')", text(u"b"), jet_sql_text},
    {u"IIf(Null, 1, 2)", integer(2)},
    {u"IIf(True, 1, 2.5)", real(1), jet_sql_double},
    {u"IIf([b], [m], 0)", money(123400), jet_sql_currency},
    {u"IIf(False, 1, Null)", null_value()},
    {u"Switch(1>2, 'a', 2>1, 'b')", text(u"b")},
    {u"Switch(1>2, 'a')", null_value()},
    {u"Choose(2, 'a', 'b', 'c')", text(u"b")},
    {u"Choose(5, 'a', 'b')", null_value()},
    {u"IsNull(Null)", boolean(true)},
    {u"IsNull(1)", boolean(false)},
    {u"IsNumeric('12')", boolean(true)},
    {u"IsNumeric('x')", boolean(false)},
    {u"IsNumeric(' 1,234.5E+2 ')", boolean(true)},
    {u"IsNumeric('1e')", boolean(false)},
    {u"IsNumeric(',1')", boolean(false)},
    {u"Int(-2.5)", real(-3), jet_sql_double},
    {u"Fix(-2.5)", real(-2)},
    {u"Int(2.5)", real(2)},
    {u"Int(7)", integer(7), jet_sql_long},
    {u"Int([m])", money(120000), jet_sql_currency},
    {u"CLng(2.5)", integer(2), jet_sql_long},
    {u"CLng(3.5)", integer(4)},
    {u"CLng('12')", integer(12)},
    {u"CInt(-2.5)", integer(-2), jet_sql_integer},
    {u"CByte(200)", integer(200), jet_sql_byte},
    {u"CDbl('1,234.5')", real(1234.5), jet_sql_double},
    {u"CSng(1.1)", real(static_cast<double>(1.1f)), jet_sql_single},
    {u"CCur(1.23456)", money(12346), jet_sql_currency},
    {u"CCur([m])", money(123400)},
    {u"CBool(5)", boolean(true), jet_sql_boolean},
    {u"CBool('false')", boolean(false)},
    {u"CStr(1.5)", text(u"1.5"), jet_sql_text},
    {u"CStr(1/3)", text(u"0.333333333333333")},
    {u"CStr(1E20)", text(u"1E+20")},
    {u"CStr(0.00001)", text(u"1E-05")},
    {u"CStr(#1/2/2003#)", text(u"1/2/2003")},
    {u"CStr(#10:20:30#)", text(u"10:20:30 AM")},
    {u"CVar(5)", integer(5)},
    {u"Round(2.5)", real(2), jet_sql_double},
    {u"Round(3.5)", real(4)},
    {u"Round(-2.5)", real(-2)},
    {u"Round(2.567, 2)", real(2.57)},
    {u"Round([m], 1)", money(123000), jet_sql_currency},
    {u"Val('12abc')", real(12), jet_sql_double},
    {u"Val(' 1 2 3')", real(123)},
    {u"Val('&H10')", real(16)},
    {u"Val('abc')", real(0)},
    {u"Val('-1.5e2x')", real(-150)},
    {u"Val('2d3')", real(2000)},
    {u"Val('7e')", real(7)},
    {u"Val('1,5')", real(1)},
    {u"Abs(-3)", integer(3), jet_sql_long},
    {u"Abs([m] - 20)", money(76600), jet_sql_currency},
    {u"Sgn(-2)", integer(-1)},
    {u"Sqr(16)", real(4)},
    {u"Hex(255)", text(u"FF")},
    {u"Hex(-1)", text(u"FFFF")},
    {u"Str(5)", text(u" 5")},
    {u"Str(-5)", text(u"-5")},
};

const expression_case format_cases[] = {
    {u"Format(#2/3/2001#, 'yyyy-mm-dd')", text(u"2001-02-03"), jet_sql_text},
    {u"Format(#2/3/2001 14:05:09#, 'hh:nn:ss')", text(u"14:05:09")},
    {u"Format(#2/3/2001 14:05:09#, 'h:mm AM/PM')", text(u"2:05 PM")},
    {u"Format(#2/3/2001 14:05:09#, 'hh:mm:ss')", text(u"14:05:09")},
    {u"Format(#2/3/2001#, 'dddd, mmmm d, yyyy')", text(u"Saturday, February 3, 2001")},
    {u"Format(#2/3/2001#, 'ddd dd-mmm-yy')", text(u"Sat 03-Feb-01")},
    {u"Format(#2/3/2001#, 'Long Date')", text(u"Saturday, February 3, 2001")},
    {u"Format(#2/3/2001#, 'Short Date')", text(u"2/3/2001")},
    {u"Format(#2/3/2001#, 'Medium Date')", text(u"03-Feb-01")},
    {u"Format(#2/3/2001 14:05:09#, 'Long Time')", text(u"2:05:09 PM")},
    {u"Format(#2/3/2001 14:05:09#, 'Short Time')", text(u"14:05")},
    {u"Format(#2/3/2001#, 'q/yyyy')", text(u"1/2001")},
    {u"Format(#2/3/2001#, '\\Y\\e\\a\\r yyyy')", text(u"Year 2001")},
    {u"Format(#2/3/2001#, '\"Day\" d')", text(u"Day 3")},
    {u"Format(#2/3/2001#)", text(u"2/3/2001")},
    {u"Format([d], 'General Date')", text(u"1/2/2003 10:20:30 AM")},
    {u"Format('2001-02-03', 'yyyy')", text(u"2001")},
    {u"Format(1234.5, '#,##0.00')", text(u"1,234.50")},
    {u"Format(1234.5, '0')", text(u"1235")},
    {u"Format(2.5, '0')", text(u"3")},
    {u"Format(0.5, '0%')", text(u"50%")},
    {u"Format(0.5, '#.##')", text(u".5")},
    {u"Format(12, '000')", text(u"012")},
    {u"Format(-5, '0;(0)')", text(u"(5)")},
    {u"Format(0, '0;(0);\\Z\\e\\r\\o')", text(u"Zero")},
    {u"Format(-5, '0.0')", text(u"-5.0")},
    {u"Format(1234.5, 'Currency')", text(u"$1,234.50")},
    {u"Format(-1234.5, 'Currency')", text(u"($1,234.50)")},
    {u"Format(1234567.891, 'Standard')", text(u"1,234,567.89")},
    {u"Format(3, 'Fixed')", text(u"3.00")},
    {u"Format(0.123, 'Percent')", text(u"12.30%")},
    {u"Format(0.00123, 'Scientific')", text(u"1.23E-03")},
    {u"Format(12345, '0.0E+00')", text(u"1.2E+04")},
    {u"Format(-1, 'Yes/No')", text(u"Yes")},
    {u"Format(0, 'True/False')", text(u"False")},
    {u"Format([m], '0.00')", text(u"12.34")},
    {u"Format([m])", text(u"12.34")},
    {u"Format([i], '00')", text(u"07")},
    {u"Format(1.5)", text(u"1.5")},
    {u"Format('abc', '>')", text(u"ABC")},
    {u"Format('AbC', '<')", text(u"abc")},
    {u"Format('ab', '@@@@')", text(u"  ab")},
    {u"Format([n], '0')", null_value()},
};

const expression_case value_cases[] = {
    {u"[t]", text(u"Hello"), jet_sql_text},
    {u"[m]", money(123400), jet_sql_currency},
    {u"[dec]", decimal(u"12.500000"), jet_sql_decimal},
    {u"[d]", date(2003, 1, 2, 10, 20, 30), jet_sql_date},
    {u"[b]", boolean(true), jet_sql_boolean},
    {u"[n]", null_value(), jet_sql_long},
    {u"[s]", real(static_cast<double>(1.1f)), jet_sql_single},
    {u"One.t", text(u"Hello")},
    {u"[One]![t]", text(u"Hello")},
    {u"Null", null_value(), jet_sql_text},
};

}  // namespace

#define JET_SQL_EXPRESSION_TABLE(name, cases) \
    TEST_F(jet_sql_expression, name) {        \
        for (const auto& c : cases) {         \
            check(c);                         \
        }                                     \
    }

JET_SQL_EXPRESSION_TABLE(arithmetic, arithmetic_cases)
JET_SQL_EXPRESSION_TABLE(text_and_concatenation, text_cases)
JET_SQL_EXPRESSION_TABLE(comparison_logic_and_like, comparison_cases)
JET_SQL_EXPRESSION_TABLE(dates, date_cases)
JET_SQL_EXPRESSION_TABLE(functions, function_cases)
JET_SQL_EXPRESSION_TABLE(format, format_cases)
JET_SQL_EXPRESSION_TABLE(plain_values, value_cases)
