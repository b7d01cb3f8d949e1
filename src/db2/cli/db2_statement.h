#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db2/cli/db2_cli.h"

// A statement handle on a connection that belongs to one operation and is freed when the
// operation ends, however it ends.
class db2_statement {
  public:
    explicit db2_statement(SQLHDBC connection);
    ~db2_statement();
    db2_statement(const db2_statement&) = delete;
    db2_statement& operator=(const db2_statement&) = delete;

    SQLHSTMT handle() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != SQL_NULL_HSTMT; }

    // Passes a return code of a call on this statement through db2_check_err.
    SQLRETURN check(SQLRETURN code) const;
    void exec_direct(const std::u16string& sql);
    // The first column of the first row of the executed query, as a number; nothing when
    // there is no row or the value is NULL.
    std::optional<std::int64_t> fetch_number();
    // The same as text of at most 255 characters.
    std::optional<std::u16string> fetch_text();
    // Closes the cursor, unbinds the columns and frees the handle.
    void release() noexcept;

  private:
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};
