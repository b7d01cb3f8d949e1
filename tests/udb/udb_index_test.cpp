#include <gtest/gtest.h>

#include "support_trace_capture.h"
#include "tk/tk_exception.h"
#include "udb/udb_index.h"
#include "udb/udb_relationship.h"

namespace {

udb_indexes sample_indexes() {
    udb_indexes indexes;
    indexes.add(udb_index(u"PrimaryKey", true, true, {u"CustomerID"}));
    indexes.add(udb_index(u"ByName", true, false, {u"LastName", u"FirstName", u"City"}));
    indexes.add(udb_index(u"bykey", false, false, {u"Zip"}));
    indexes.add(udb_index(u"BYKEY", false, false, {u"Phone"}));
    return indexes;
}

struct prefix_case {
    udb_name_list names;
    bool expected;
};

TEST(index_prefix, is_a_leading_part_of_the_key_ignoring_case) {
    const udb_index index(u"ByName", false, false, {u"A", u"B", u"C"});
    const prefix_case cases[] = {
        {{}, true},
        {{u"A"}, true},
        {{u"a", u"b"}, true},
        {{u"A", u"B", u"C"}, true},
        {{u"B"}, false},
        {{u"A", u"C"}, false},
        {{u"A", u"B", u"C", u"D"}, false},
    };
    for (const prefix_case& c : cases) {
        EXPECT_EQ(index.consists_of_fields(c.names), c.expected) << c.names.size();
    }
    const udb_indexes indexes = sample_indexes();
    EXPECT_TRUE(indexes.has_index_on_fields({u"lastname", u"FIRSTNAME"}));
    EXPECT_FALSE(indexes.has_index_on_fields({u"FirstName"}));
    EXPECT_TRUE(udb_indexes().empty());
    EXPECT_FALSE(udb_indexes().has_index_on_fields({}));
}

TEST(index_names, are_looked_up_ignoring_case_first_one_first) {
    const udb_indexes indexes = sample_indexes();
    EXPECT_FALSE(indexes.is_acceptable_name(u"primarykey"));
    EXPECT_TRUE(indexes.is_acceptable_name(u"Other"));
    EXPECT_EQ(indexes.get_index(u"ByKey").fields, udb_name_list{u"Zip"});
    try {
        (void)indexes.get_index(u"missing");
        ADD_FAILURE() << "no exception";
    } catch (const tk_mail_assertion& e) {
        EXPECT_EQ(e.message(), "Internal error: \ncode=" +
                                   tk_mail_assertion::location_code("..\\UDB/udb_idx", 126));
    }
}

TEST(index_fields, compare_exactly) {
    trace_capture trace;
    const udb_indexes indexes = sample_indexes();
    EXPECT_TRUE(indexes.is_idx_field(u"CustomerID", true));
    EXPECT_FALSE(indexes.is_idx_field(u"customerid", false));
    EXPECT_TRUE(indexes.is_idx_field(u"City", false));
    EXPECT_FALSE(indexes.is_idx_field(u"City", true));
    EXPECT_TRUE(trace.has_line("index field"));
    EXPECT_TRUE(trace.has_line("non-index field"));
}

udb_relationship orders_to_customers() {
    return udb_relationship(u"Orders", u"Customers", {u"CustomerID"}, {u"CustomerID"}, u"");
}

TEST(relationship_names, grow_by_the_suffix_cycle_until_free) {
    trace_capture trace;
    udb_relationships relationships;
    const char16_t* const expected[] = {
        u"FK_Customers_Orders",       u"FK_Customers_Orders_",       u"FK_Customers_Orders_1",
        u"FK_Customers_Orders_1_",    u"FK_Customers_Orders_1_2",    u"FK_Customers_Orders_1_2_",
        u"FK_Customers_Orders_1_2_3", u"FK_Customers_Orders_1_2_3_", u"FK_Customers_Orders_1_2_3_1",
    };
    for (const char16_t* name : expected) {
        udb_relationship relationship = orders_to_customers();
        relationship.name = relationships.gen_relship_name(relationship);
        EXPECT_EQ(relationship.name, name);
        relationships.add(std::move(relationship));
    }
    EXPECT_TRUE(trace.has_line("FK_Customers_Orders is not acceptable as a FK name"));
    EXPECT_EQ(relationships.get_index(u"fk_customers_orders_1").name, u"FK_Customers_Orders_1");
    EXPECT_FALSE(relationships.is_acceptable_name(u"FK_CUSTOMERS_ORDERS"));
    EXPECT_THROW((void)relationships.get_index(u"FK_x"), tk_mail_assertion);
    EXPECT_EQ(relationships[0].ref_table, u"Customers");
    EXPECT_EQ(relationships[0].rule, u"");
}

}  // namespace
