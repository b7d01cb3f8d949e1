#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "udb/udb_record.h"

// One value of an Access row with its column's name, size and flags. The value is what
// the engine read, unconverted (NULL as VT_NULL); get_vartype answers the column's declared
// value type, whatever the value holds.
//
// Access keeps a time of day without a date as that time on 1899-12-30. For Date/Time
// columns the text forms say so: "0000-00-00 10:20:30" for a time, "00:00:00" for
// midnight of that day, which is what the destination's literals expect.
class dao_field : public udb_field {
  public:
    dao_field(std::shared_ptr<const std::u16string> name, std::uint32_t size, bool b_not_null,
              bool b_identity, std::int16_t dao_type);

    VARTYPE get_vartype() const override { return declared_type_; }
    std::int16_t dao_type() const noexcept { return dao_type_; }

    std::string to_string() const override;
    std::u16string to_wstring() const override;
    void to_wstring_into(std::u16string& out) const override;

  private:
    std::int16_t dao_type_;
    VARTYPE declared_type_;
};

// The time-of-day rule on a date's text: "1899-12-30 hh:mm:ss" becomes
// "0000-00-00 hh:mm:ss" and "1899-12-30" alone "00:00:00"; any other text is kept.
void dao_apply_fake_date(std::string& text);
void dao_apply_fake_date(std::u16string& text);
