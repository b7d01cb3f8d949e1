// `db2lite sql`: running statements through unixODBC and printing what comes back.
#pragma once

#include <iosfwd>
#include <string>

// Connects to a data source through the ODBC driver manager and runs the statements read
// from `in` (each ends with a semicolon at the end of a line, or with the input), printing
// result sets and messages. Returns 0 when every statement succeeded.
int db2lite_run_sql(const std::string& dsn, const std::string& user, std::string& password,
                    std::istream& in, std::ostream& out, std::ostream& err);
