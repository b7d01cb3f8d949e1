#include <gtest/gtest.h>

#include "support_trace_capture.h"
#include "tk/tk_exception.h"
#include "udb/udb_record.h"
#include "udb/udb_schema.h"

namespace {

t_ftd column(VARTYPE type, std::uint32_t size = 0, const char16_t* name = u"C") {
    return t_ftd(size, name, type, false, false);
}

struct conform_case {
    VARTYPE source_type;
    std::uint32_t source_size;
    VARTYPE destination_type;
    std::uint32_t destination_size;
    bool equal;
    bool conforms;
};

TEST(column_conformity, follows_the_destination_type) {
    const conform_case cases[] = {
        // decimal and currency are interchangeable, whatever their sizes
        {VT_DECIMAL, 17, VT_CY, 8, true, true},
        {VT_CY, 8, VT_DECIMAL, 17, true, true},
        // strings: equal only at equal sizes; a source fits an unlimited or larger column
        {VT_BSTR, 50, VT_BSTR, 50, true, true},
        {VT_BSTR, 50, VT_BSTR, 40, false, false},
        {VT_BSTR, 40, VT_BSTR, 50, false, true},
        {VT_BSTR, 40, VT_BSTR, 0, false, true},
        // an unlimited source passes the size test: too long values are refused row by row
        {VT_BSTR, 0, VT_BSTR, 50, false, true},
        {VT_LPWSTR, 10, VT_BSTR, 10, false, true},
        {VT_BSTR, 10, VT_LPSTR, 9, false, false},
        // other types of one code are equal whatever their sizes
        {VT_I4, 4, VT_I4, 2, true, true},
        {VT_UI1_ARRAY, 100, VT_UI1_ARRAY, 10, true, true},
        // dates take dates and 19-character strings
        {VT_BSTR, 19, VT_DATE, 0, false, true},
        {VT_BSTR, 18, VT_DATE, 0, false, false},
        {VT_BSTR, 20, VT_DATE, 0, false, false},
        {VT_I4, 4, VT_DATE, 0, false, false},
        // numbers take numbers; INT and UINT are destinations but not numeric sources
        {VT_I2, 2, VT_R8, 8, false, true},
        {VT_BOOL, 2, VT_I8, 8, false, true},
        {VT_I4, 4, VT_INT, 4, false, true},
        {VT_I4, 4, VT_UINT, 4, false, true},
        {VT_INT, 4, VT_I4, 4, false, false},
        {VT_UINT, 4, VT_I4, 4, false, false},
        {VT_BSTR, 10, VT_I4, 4, false, false},
        {VT_DATE, 8, VT_R8, 8, false, false},
        // strings take anything but binary values
        {VT_I4, 4, VT_BSTR, 1, false, true},
        {VT_DATE, 8, VT_BSTR, 5, false, true},
        {VT_BLOB, 10, VT_BSTR, 0, false, false},
        {VT_UI1_ARRAY, 10, VT_LPWSTR, 0, false, false},
        // binary columns take strings and binary values that fit, and anything else
        {VT_I4, 4, VT_BLOB, 1, false, true},
        {VT_BSTR, 10, VT_BLOB, 5, false, false},
        {VT_BSTR, 10, VT_BLOB, 10, false, true},
        {VT_BLOB_OBJECT, 10, VT_UI1_ARRAY, 0, false, true},
        {VT_UI1_ARRAY, 10, VT_BLOB, 9, false, false},
        // any other destination takes nothing
        {VT_I4, 4, VT_EMPTY, 0, false, false},
        {VT_I4, 4, VT_NULL, 0, false, false},
        {VT_I4, 4, 15, 0, false, false},
        {VT_I4, 4, VT_ERROR, 0, false, false},
        {VT_I4, 4, VT_FILETIME, 0, false, false},
        {15, 0, 15, 0, true, true},
    };
    for (const conform_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source_type << "/" << c.source_size << " -> "
                                        << c.destination_type << "/" << c.destination_size);
        const t_ftd source = column(c.source_type, c.source_size);
        const t_ftd destination = column(c.destination_type, c.destination_size);
        EXPECT_EQ(source == destination, c.equal);
        EXPECT_EQ(source.conform_to(destination), c.conforms);
    }
}

TEST(column_equality, ignores_names_flags_defaults_and_details) {
    const t_ftd a(10, u"A", VT_I4, true, true, ole_variant(5), 1);
    const t_ftd b(20, u"B", VT_I4, false, false, ole_variant(), 0);
    EXPECT_TRUE(a == b);
}

udb_schema schema_of(std::initializer_list<t_ftd> columns) {
    udb_schema schema;
    for (const t_ftd& c : columns) {
        schema.add(c);
    }
    return schema;
}

TEST(schema_conformity, matches_columns_by_position_and_names_the_first_mismatch) {
    trace_capture trace;
    const udb_schema three = schema_of({column(VT_I4), column(VT_BSTR, 10), column(VT_DATE)});
    const udb_schema four =
        schema_of({column(VT_I4), column(VT_BSTR, 10), column(VT_DATE), column(VT_R8)});
    EXPECT_FALSE(three.conform_to(four));
    EXPECT_TRUE(trace.has_line("Tables are not conformed: src_size=3, dest_size=4"));

    const udb_schema narrower = schema_of({column(VT_I4), column(VT_BSTR, 5), column(VT_I4)});
    EXPECT_FALSE(three.conform_to(narrower));
    EXPECT_TRUE(trace.has_line(
        "Column #2 doesn't conform (src_vt=8, src_size=10, dest_vt=8, dest_size=5)"));
    EXPECT_EQ(trace.text().find("Column #3"), std::string::npos);

    const udb_schema wider = schema_of({column(VT_I2), column(VT_BSTR, 0), column(VT_DATE)});
    EXPECT_TRUE(three.conform_to(wider));
    EXPECT_TRUE(udb_schema().conform_to(udb_schema()));
}

TEST(schema_lookup, finds_columns_ignoring_case) {
    const udb_schema schema =
        schema_of({column(VT_I4, 4, u"CustomerID"), column(VT_BSTR, 40, u"\u00c4rger")});
    EXPECT_TRUE(schema.has_field(u"customerid"));
    EXPECT_TRUE(schema.has_field(u"\u00e4RGER"));
    EXPECT_FALSE(schema.has_field(u"Customer"));
    EXPECT_EQ(&schema.find_field(u"CUSTOMERID"), &schema[0]);
    try {
        (void)schema.find_field(u"missing");
        ADD_FAILURE() << "no exception";
    } catch (const tk_mail_assertion& e) {
        EXPECT_EQ(e.message(),
                  "Internal error: \ncode=" + tk_mail_assertion::location_code("udb_sche", 292));
    }
    EXPECT_THROW((void)schema.at(2), std::out_of_range);
}

TEST(schema_ownership, destroys_only_owned_descriptors) {
    t_ftd kept = column(VT_I4, 4, u"kept");
    {
        udb_schema borrowed(false);
        borrowed.push_back(&kept);
        EXPECT_EQ(borrowed.size(), 1u);
        EXPECT_THROW(borrowed.add(column(VT_I4)), tk_mail_assertion);
    }
    EXPECT_EQ(kept.name, u"kept");

    udb_schema owner;
    owner.add(std::make_unique<t_ftd>(column(VT_R8, 8, u"moved")));
    udb_schema moved(std::move(owner));
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_EQ(owner.size(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved[0].name, u"moved");
}

TEST(descriptor_from_field, takes_the_fields_column_and_type) {
    trace_capture trace;
    const udb_field field(u"Price", 8, ole_variant(CY{10000}), true, false);
    const t_ftd descriptor(field, ole_variant(CY{0}), 0);
    EXPECT_EQ(descriptor.name, u"Price");
    EXPECT_EQ(descriptor.vartype, VT_CY);
    EXPECT_EQ(descriptor.size, 8u);
    EXPECT_TRUE(descriptor.b_not_null);
    EXPECT_FALSE(descriptor.b_identity);
    EXPECT_EQ(descriptor.def_value.vartype(), VT_CY);
    EXPECT_TRUE(trace.has_line("Got field 'Price', vartype=6, size=8, b_not_null=1"));
}

}  // namespace
