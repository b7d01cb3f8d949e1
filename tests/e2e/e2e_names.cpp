#include "e2e_names.h"

#include <map>
#include <tuple>

namespace {

using table_key = std::tuple<std::string, std::string>;
using column_key = std::tuple<std::string, std::string, std::string>;

const std::map<table_key, std::string> renamed_tables = {
    {{"demo.mdb", "Order Details"}, "Order_Details"},
    // A digit first: a letter in front.
    {{"demo.mdb", "2024 Price Changes"}, "A2024_Price_Changes"},
    {{"names.mdb", "Order Details"}, "Order_Details"},
    {{"names.mdb", "2ndQuarter"}, "A2ndQuarter"},
    {{"names.mdb", "Größe-€"}, "Größe__"},
    // 40 characters: the first 29; the second table alike in those takes a counter.
    {{"names.mdb", "Quarterly_Sales_Summary_Report_Region_01"}, "Quarterly_Sales_Summary_Repor"},
    {{"names.mdb", "Quarterly_Sales_Summary_Report_Region_02"}, "Quarterly_Sales_Summary_00000"},
};

const std::map<column_key, std::string> renamed_columns = {
    {{"demo.mdb", "Suppliers", "Lead Time Days"}, "Lead_Time_Days"},
    {{"demo.mdb", "Products", "Product Name"}, "Product_Name"},
    {{"demo.mdb", "Products", "Unit Price"}, "Unit_Price"},
    {{"demo.mdb", "Products", "Weight kg"}, "Weight_kg"},
    {{"demo.mdb", "Orders", "Order Date"}, "Order_Date"},
    {{"demo.mdb", "Orders", "Ship Time"}, "Ship_Time"},
    {{"demo.mdb", "2024 Price Changes", "Old Price"}, "Old_Price"},
    {{"demo.mdb", "2024 Price Changes", "New Price"}, "New_Price"},
    {{"demo.mdb", "2024 Price Changes", "Effective Date"}, "Effective_Date"},
    {{"demo.mdb", "2024 Price Changes", "Entered By"}, "Entered_By"},
    // Unit_Price is the table's own next column: the safe name takes a counter.
    {{"names.mdb", "Order Details", "Unit Price"}, "Unit_Price00000"},
    {{"names.mdb", "2ndQuarter", "1st"}, "A1st"},
    {{"names.mdb", "2ndQuarter", "e-mail"}, "e_mail"},
    {{"names.mdb", "2ndQuarter", "2nd value"}, "A2nd_value"},
    {{"names.mdb", "Quarterly_Sales_Summary_Report_Region_01",
      "Average_Monthly_Revenue_Per_Custome"},
     "Average_Monthly_Revenue_Per_C"},
    {{"names.mdb", "Quarterly_Sales_Summary_Report_Region_01", "Region Name"}, "Region_Name"},
    {{"names.mdb", "Quarterly_Sales_Summary_Report_Region_02",
      "Average_Monthly_Revenue_Per_Custome"},
     "Average_Monthly_Revenue_Per_C"},
    {{"names.mdb", "Quarterly_Sales_Summary_Report_Region_02", "Region Name"}, "Region_Name"},
    {{"names.mdb", "Größe-€", "Preis €"}, "Preis__"},
    {{"names.mdb", "A#$_ok", "_under"}, "A_under"},
};

}  // namespace

std::string expected_table_name(const std::string& fixture, const std::string& table) {
    const auto it = renamed_tables.find({fixture, table});
    return it == renamed_tables.end() ? table : it->second;
}

std::string expected_column_name(const std::string& fixture, const std::string& table,
                                 const std::string& column) {
    const auto it = renamed_columns.find({fixture, table, column});
    return it == renamed_columns.end() ? column : it->second;
}
