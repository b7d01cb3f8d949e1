#pragma once

#include <cstdint>
#include <exception>
#include <string>

// Every failure of the system travels as a tk_exception. The level tells the error
// policy what to do: 0 skip the record or table, 1 end the run, 2 internal error.
class tk_exception : public std::exception {
  public:
    enum level_t : std::int32_t { level_error = 0, level_fatal = 1, level_internal = 2 };

    explicit tk_exception(std::int32_t level = level_error);
    tk_exception(std::string message, std::int32_t level);
    ~tk_exception() override = default;

    const char* what() const noexcept override;

    const std::string& message() const noexcept { return message_; }
    std::int32_t code() const noexcept { return code_; }
    std::int32_t level() const noexcept { return level_; }

  protected:
    tk_exception(std::string message, std::int32_t code, std::int32_t level);

    std::string message_;
    std::int32_t code_ = 0;
    std::int32_t level_ = 0;
};

// A failed operating-system call: the message is the system's text for errno.
class tk_exception_ex : public tk_exception {
  public:
    tk_exception_ex();
};

// A broken internal precondition. The message carries a location code (the source name
// and line, hex-encoded) so that support can find the check without showing file names.
class tk_mail_assertion : public tk_exception {
  public:
    tk_mail_assertion(const char* source, int line);

    static std::string location_code(const char* source, int line);
};

// Ends a conversion the user aborted or that met a fatal error; deliberately not a
// tk_exception so that no record- or table-level catcher can swallow it.
class tk_final_exception : public std::exception {
  public:
    tk_final_exception();
    const char* what() const noexcept override { return "conversion ended"; }
};
