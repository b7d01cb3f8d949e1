// The one exception the engine raises: a DB2 error or warning as a client sees it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// A failure (or warning) as a DB2 client sees it: the native error (the SQLCODE for
// database errors, -99999 for call-level errors), the state that the ODBC diagnostic
// record carries, and the full message text, whose layout clients parse.
class db2lite_error : public std::exception {
  public:
    db2lite_error(std::int32_t native_error, std::string odbc_state, std::string message)
        : native_error_(native_error),
          odbc_state_(std::move(odbc_state)),
          message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }

    std::int32_t native_error() const noexcept { return native_error_; }
    const std::string& odbc_state() const noexcept { return odbc_state_; }
    const std::string& message() const noexcept { return message_; }

    // The parameter row (from 1) an error of an array execution belongs to; 0 for none.
    std::int64_t row_number() const noexcept { return row_number_; }
    void set_row_number(std::int64_t row) noexcept { row_number_ = row; }

    // Positive SQLCODEs and the 01 state class are warnings: the statement did its work.
    bool is_warning() const noexcept {
        return native_error_ > 0 || odbc_state_.compare(0, 2, "01") == 0;
    }

  private:
    std::int32_t native_error_;
    std::string odbc_state_;
    std::string message_;
    std::int64_t row_number_ = 0;
};
