#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db2/db2_database.h"
#include "db2/db2_engine.h"
#include "db2lite_fixture.h"

// A fresh db2lite database reached through unixODBC, the engine connected to it, and the
// schema MRV created and opened as the destination.
class db2_test_database {
  public:
    static constexpr const char16_t* schema = u"MRV";

    db2_test_database();
    ~db2_test_database();

    // Rows of a query as text read with plain ODBC calls (not the DB2 side's reader), each
    // value in UTF-8, "NULL" for a null.
    std::vector<std::vector<std::string>> rows(const std::u16string& sql) const;
    // The one value of a one-row, one-column query.
    std::string value(const std::u16string& sql) const;
    // Statements the driver received since the database was opened, or since the last call.
    std::vector<std::string> take_log() const;
    // Runs a statement with plain ODBC calls.
    void run(const std::u16string& sql) const;

    db2lite_fixture fixture;
    db2_engine engine;
    std::unique_ptr<db2_database> database;
};

std::u16string db2_test_wide(const std::string& text);
// Whether `statement` is among the statements of `log`, to the letter.
bool db2_test_logged(const std::vector<std::string>& log, const std::string& statement);
