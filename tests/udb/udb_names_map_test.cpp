#include <gtest/gtest.h>

#include "support_trace_capture.h"
#include "udb/udb_names_map.h"

namespace {

TEST(names_map, keeps_the_first_pair_and_looks_up_exactly_or_ignoring_case) {
    t_names_map map;
    map.add(u"Orders", u"ORDERS_1");
    map.add(u"Orders", u"X");
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.get_mapped_name(u"orders", false), u"ORDERS_1");
    EXPECT_EQ(map.get_mapped_name(u"orders", true), u"orders");
    EXPECT_EQ(map.get_mapped_name(u"Orders", true), u"ORDERS_1");
    EXPECT_EQ(map.get_mapped_name(u"Unknown", false), u"Unknown");
}

TEST(names_map, visits_keys_in_code_unit_order) {
    t_names_map map;
    map.add(u"orders", u"lower");
    map.add(u"ORDERS", u"upper");
    map.add(u"Orders", u"mixed");
    // "ORDERS" < "Orders" < "orders" by code units: the first wins ignoring case
    EXPECT_EQ(map.get_mapped_name(u"oRdErS", false), u"upper");
    EXPECT_EQ(map.get_mapped_name(u"orders", true), u"lower");
}

TEST(database_names_map, maps_tables_and_their_columns) {
    trace_capture trace;
    udb_names_map names;
    names.add_tn_mapping(u"Order Details", u"ORDER_DETAILS");
    names.add_tn_mapping(u"Order Details", u"ignored");
    t_names_map columns;
    columns.add(u"Unit Price", u"UNIT_PRICE");
    names.add_fn_map(u"Order Details", columns);
    names.add_fn_map(u"Order Details", t_names_map());

    EXPECT_EQ(names.get_tn_mapped_name(u"order details", false), u"ORDER_DETAILS");
    EXPECT_EQ(names.get_tn_mapped_name(u"order details", true), u"order details");
    EXPECT_TRUE(trace.has_line("Comparing with (Order Details,ORDER_DETAILS)"));
    EXPECT_TRUE(trace.has_line("Got mapped name: ORDER_DETAILS"));

    EXPECT_EQ(names.get_fn_mapped_name(u"Order Details", u"unit price", false), u"UNIT_PRICE");
    EXPECT_EQ(names.get_fn_mapped_name(u"Order Details", u"unit price", true), u"unit price");
    // the table is looked up exactly
    EXPECT_EQ(names.get_fn_mapped_name(u"order details", u"Unit Price", false), u"Unit Price");
    EXPECT_EQ(names.get_fn_mapped_name(u"Never", u"Column", false), u"Column");
    EXPECT_TRUE(trace.has_line("Table 'Never' not found"));
    EXPECT_EQ(names.column_maps().size(), 1u);
}

}  // namespace
