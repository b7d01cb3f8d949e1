#pragma once

#include <string>

// The DB2 names of Access tables and columns that DB2 would refuse (blanks, a digit first,
// more than 30 characters, characters other than letters, digits, _, $ and #): the safe
// names the conversion gives them. Any other name stays as it is.
std::string expected_table_name(const std::string& fixture, const std::string& table);
std::string expected_column_name(const std::string& fixture, const std::string& table,
                                 const std::string& column);
