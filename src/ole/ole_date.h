#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ole/ole_types.h"

// A date/time value read from the many text forms users and databases write, printed in
// the three fixed forms the DB2 side turns into literals. The kind records whether it is
// a full date and time, a date alone or a time alone.
class ole_date {
  public:
    enum kind_t : std::int32_t {
        kind_invalid = 0,
        kind_datetime = 1,
        kind_date = 2,
        kind_time = 3
    };

    explicit ole_date(const SYSTEMTIME& value);
    explicit ole_date(const std::string& text);
    explicit ole_date(const std::u16string& text);

    bool is_valid() const;
    void refine_type();
    // Sets second and milliseconds from a seconds text such as "30.6", rounding to the
    // nearest second and carrying into minute and hour (never into the day).
    void process_milliseconds(const char* seconds);
    void import_from_string(const std::string& text);

    std::string to_string() const;
    std::u16string to_wstring() const;
    // The text of to_string into a buffer of at least format_capacity characters (no
    // terminator); returns its length.
    static constexpr std::size_t format_capacity = 32;
    std::size_t format(char* out) const;

    kind_t kind() const noexcept { return kind_; }
    const SYSTEMTIME& calendar() const noexcept { return calendar_; }

  private:
    void parse(const std::string& text);
    bool try_platform_parser(const std::string& text);

    kind_t kind_ = kind_invalid;
    SYSTEMTIME calendar_{};
};

// Automation date numbers: days since 1899-12-30, the time of day being the absolute value
// of the fraction (1899-12-29 06:00 is -1.25). Both directions accept years 100 to 9999
// and answer false outside it. Milliseconds are kept to the nearest millisecond.
bool ole_systemtime_to_date_number(const SYSTEMTIME& value, double& date_number);
bool ole_date_number_to_systemtime(double date_number, SYSTEMTIME& value);
