#pragma once

#include "db2/cli/db2_cli.h"

// Statements that must land together or not at all: autocommit is off while the object
// lives; commit makes them stand, and an object destroyed without commit rolls them back.
// Autocommit is on again afterwards either way, as the rest of the DB2 side expects.
class db2_transaction {
  public:
    explicit db2_transaction(SQLHDBC connection);
    ~db2_transaction();
    db2_transaction(const db2_transaction&) = delete;
    db2_transaction& operator=(const db2_transaction&) = delete;

    void commit();

  private:
    SQLHDBC connection_;
    bool open_ = true;
};
