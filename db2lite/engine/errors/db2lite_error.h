// The one exception the engine raises: a DB2 error or warning as a client sees it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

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

    // A failure of the statement itself rather than of one row's values: resources (57),
    // a rolled-back transaction (40), the system (58), memory (HY001), the connection (08).
    // Such an error ends an array even when its rows run one by one, as DB2 ends a
    // non-atomic array on a severe error: no later row could land either.
    bool ends_statement() const noexcept {
        const std::string_view state_class = std::string_view(odbc_state_).substr(0, 2);
        return state_class == "57" || state_class == "40" || state_class == "58" ||
               state_class == "08" || odbc_state_ == "HY001";
    }

  private:
    std::int32_t native_error_;
    std::string odbc_state_;
    std::string message_;
    std::int64_t row_number_ = 0;
};
