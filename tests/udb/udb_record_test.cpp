#include <gtest/gtest.h>

#include <memory>

#include "support_trace_capture.h"
#include "tk/tk_exception.h"
#include "udb/udb_record.h"

namespace {

// A side's field that answers its column's declared type, whatever it holds.
class declared_field : public udb_field {
  public:
    declared_field(VARTYPE declared, const ole_variant& value)
        : udb_field(u"D", 0, value, false, false), declared_(declared) {}
    VARTYPE get_vartype() const override { return declared_; }

  private:
    VARTYPE declared_;
};

TEST(field, answers_its_column_and_value) {
    trace_capture trace;
    const udb_field field(u"Name", 40, ole_variant(u"Ann"), true, false);
    EXPECT_EQ(field.name(), u"Name");
    EXPECT_EQ(field.get_vartype(), VT_BSTR);
    EXPECT_EQ(field.to_string(), "Ann");
    EXPECT_TRUE(trace.has_line("udb_field::ctor #2"));
    EXPECT_TRUE(trace.has_line("name=Name, size=40"));

    const udb_field empty;
    EXPECT_EQ(empty.name(), u"");
    EXPECT_EQ(empty.get_vartype(), VT_EMPTY);
    EXPECT_TRUE(trace.has_line("udb_field::empty ctor"));

    const declared_field dated(VT_DATE, ole_variant::null_value());
    const udb_field& as_base = dated;
    EXPECT_EQ(as_base.get_vartype(), VT_DATE);
    EXPECT_EQ(as_base.vartype(), VT_NULL);
}

TEST(field, shares_its_name_across_rows) {
    const auto name = std::make_shared<const std::u16string>(u"A column name of some length");
    udb_field first(name, 10, ole_variant(1), false, false);
    udb_field second(name, 10, ole_variant(2), false, false);
    EXPECT_EQ(&first.name(), &second.name());
    second.set_value(ole_variant(u"refilled"));
    EXPECT_EQ(second.to_string(), "refilled");
    EXPECT_EQ(second.name(), u"A column name of some length");
    EXPECT_EQ(second.size(), 10u);
}

TEST(record, finds_fields_ignoring_case_and_owns_them) {
    udb_record record;
    record.add(std::make_unique<udb_field>(u"CustomerID", 4, ole_variant(7), true, true));
    record.add(std::make_unique<declared_field>(VT_DATE, ole_variant()));
    EXPECT_EQ(record.size(), 2u);
    EXPECT_EQ(record.find_field(u"customerid").to_long(), 7);
    EXPECT_EQ(record.find_field(u"d").get_vartype(), VT_DATE);
    try {
        (void)record.find_field(u"missing");
        ADD_FAILURE() << "no exception";
    } catch (const tk_mail_assertion& e) {
        EXPECT_EQ(e.message(),
                  "Internal error: \ncode=" + tk_mail_assertion::location_code("udb_rec", 67));
    }
    EXPECT_THROW(record.add(nullptr), tk_mail_assertion);
}

}  // namespace
