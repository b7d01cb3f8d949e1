// `db2lite register`: the driver and a data source in a folder of the user's choosing.
#pragma once

#include <string>

struct db2lite_registration {
    std::string dsn;
    std::string database;       // absolute path of the database file
    std::string directory;      // where odbcinst.ini and odbc.ini go
    std::string driver;         // absolute path of libdb2lite.so
    std::string statement_log;  // optional
};

// Writes the driver into DIR/odbcinst.ini and the data source into DIR/odbc.ini, so that
// ODBCSYSINI=DIR ODBCINI=DIR/odbc.ini find both without any system file.
void db2lite_register(const db2lite_registration& registration);

// libdb2lite.so beside this program (a build tree), else where installation puts it relative
// to this program (the ODBC driver folder under the same prefix); empty when neither exists.
std::string db2lite_default_driver();
std::string db2lite_absolute_path(const std::string& path);
