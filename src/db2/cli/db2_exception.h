#pragma once

#include <string>

#include "udb/udb_row_exception.h"

// A failed DB2 call, or a value or row DB2 cannot take. An ordinary error: the error policy
// skips the record or table it belongs to.
class db2_exception : public udb_row_exception {
  public:
    // `sqlstate` is the state of the server's diagnostic, empty for a value this side found
    // that the column cannot take.
    explicit db2_exception(std::string message, std::string sqlstate = {});

    const std::string& sqlstate() const noexcept { return sqlstate_; }
    // Whether the failure is about the values of the row a statement carried (a data
    // exception, class 22, or a constraint the row breaks, class 23), so that other rows
    // of the same statement can still land. Any other class is a failure of the statement
    // itself: storage, locks, a missing object, the connection.
    bool about_row_values() const noexcept;

  private:
    std::string sqlstate_;
};
