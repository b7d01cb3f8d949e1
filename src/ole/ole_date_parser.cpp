#include "ole/ole_date_parser.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>
#include <vector>

#include "ole/ole_code_page.h"

namespace {

class us_date_formats {
  public:
    us_date_formats() {
        const icu::Locale us("en_US");
        const icu::DateFormat::EStyle styles[] = {icu::DateFormat::kShort, icu::DateFormat::kMedium,
                                                  icu::DateFormat::kLong, icu::DateFormat::kFull};
        for (const auto style : styles) {
            add(icu::DateFormat::createDateTimeInstance(style, style, us));
        }
        for (const auto style : styles) {
            add(icu::DateFormat::createDateInstance(style, us));
        }
        // The numeric forms with a 24-hour time: the AM/PM marker has been cut off before
        // the text gets here, so "2/3/2001 10:20:30 PM" arrives as "2/3/2001 10:20:30".
        for (const char16_t* pattern : {u"M/d/y H:mm:ss", u"M/d/y H:mm"}) {
            UErrorCode status = U_ZERO_ERROR;
            auto format =
                std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), us, status);
            if (U_SUCCESS(status)) {
                add(format.release());
            }
        }
    }

    bool parse(const icu::UnicodeString& text, SYSTEMTIME& value) {
        // DateFormat::parse is not safe to share between threads.
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& format : formats_) {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
            calendar->clear();
            icu::ParsePosition position(0);
            format->parse(text, *calendar, position);
            if (position.getErrorIndex() >= 0 || position.getIndex() != text.length()) {
                continue;
            }
            const int32_t year = calendar->get(UCAL_YEAR, status);
            const int32_t era = calendar->get(UCAL_ERA, status);
            const int32_t month = calendar->get(UCAL_MONTH, status) + 1;
            const int32_t day = calendar->get(UCAL_DATE, status);
            const int32_t hour = calendar->get(UCAL_HOUR_OF_DAY, status);
            const int32_t minute = calendar->get(UCAL_MINUTE, status);
            const int32_t second = calendar->get(UCAL_SECOND, status);
            const int32_t millisecond = calendar->get(UCAL_MILLISECOND, status);
            if (U_FAILURE(status) || era != icu::GregorianCalendar::AD || year < 100 ||
                year > 9999) {
                continue;
            }
            value = SYSTEMTIME{};
            value.wYear = static_cast<std::uint16_t>(year);
            value.wMonth = static_cast<std::uint16_t>(month);
            value.wDay = static_cast<std::uint16_t>(day);
            value.wHour = static_cast<std::uint16_t>(hour);
            value.wMinute = static_cast<std::uint16_t>(minute);
            value.wSecond = static_cast<std::uint16_t>(second);
            value.wMilliseconds = static_cast<std::uint16_t>(millisecond);
            return true;
        }
        return false;
    }

  private:
    void add(icu::DateFormat* format) {
        if (format == nullptr) {
            return;
        }
        format->setLenient(true);
        // Lenient as to the text, strict as to the fields: 13/45/2001 is not a date.
        format->setCalendarLenient(false);
        // Dates carry no zone: read the wall-clock fields as written.
        format->adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
        formats_.emplace_back(format);
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<icu::DateFormat>> formats_;
};

}  // namespace

bool ole_parse_us_date(const std::string& text, SYSTEMTIME& value) {
    static us_date_formats formats;
    const std::u16string wide = ole_widen(text);
    return formats.parse(icu::UnicodeString(false, wide.data(), static_cast<int32_t>(wide.size())),
                         value);
}
