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

// 1930-01-01 00:00 UTC: two-digit years read as 1930 to 2029, as the platform's parser does.
constexpr UDate kTwoDigitYearStart = -1262304000000.0;

class us_date_formats {
  public:
    us_date_formats() {
        const icu::Locale us("en_US");
        const icu::DateFormat::EStyle styles[] = {icu::DateFormat::kShort, icu::DateFormat::kMedium,
                                                  icu::DateFormat::kLong, icu::DateFormat::kFull};
        std::vector<icu::UnicodeString> date_patterns;
        for (const auto style : styles) {
            add(icu::DateFormat::createDateTimeInstance(style, style, us));
            std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(style, us));
            if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(date.get())) {
                icu::UnicodeString pattern;
                date_patterns.push_back(simple->toPattern(pattern));
            }
            add(date.release());
        }
        date_patterns.emplace_back(u"d MMM y");
        date_patterns.emplace_back(u"d MMMM y");
        // The AM/PM marker is cut off before a text gets here ("2/3/2001 10:20:30 PM"
        // arrives as "2/3/2001 10:20:30"), so the times are read on the 24-hour clock.
        const char16_t* const times[] = {u"H:mm:ss", u"H:mm"};
        const char16_t* const separators[] = {u" ", u", ", u" 'at' "};
        for (const auto& date : date_patterns) {
            if (date.startsWith(u"d MMM")) {
                add_pattern(date, us);
            }
            for (const char16_t* separator : separators) {
                for (const char16_t* time : times) {
                    add_pattern(date + separator + time, us);
                }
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
            const int32_t era = calendar->get(UCAL_ERA, status);
            const int32_t year = calendar->get(UCAL_YEAR, status);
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
            value = ole_calendar(year, month, day, hour, minute, second, millisecond);
            return true;
        }
        return false;
    }

  private:
    void add_pattern(const icu::UnicodeString& pattern, const icu::Locale& locale) {
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_SUCCESS(status)) {
            add(format.release());
        }
    }

    void add(icu::DateFormat* format) {
        if (format == nullptr) {
            return;
        }
        format->setLenient(true);
        // Lenient as to the text, strict as to the fields: 13/45/2001 is not a date.
        format->setCalendarLenient(false);
        // Dates carry no zone: the wall-clock fields are read as written.
        format->adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format)) {
            UErrorCode status = U_ZERO_ERROR;
            simple->set2DigitYearStart(kTwoDigitYearStart, status);
        }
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
