#include "dao/sql/common/jet_sql_collation.h"

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <cstring>
#include <new>

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

UCollator* open_collator() {
    // ICU reads the C and POSIX locales as en_US_POSIX, whose collation orders by code
    // point, upper case first; the root collation is the neutral order Access would use.
    const char* locale = uloc_getDefault();
    if (locale == nullptr || std::strncmp(locale, "en_US_POSIX", 11) == 0) {
        locale = "";
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale, &status);
    if (U_FAILURE(status) || collator == nullptr) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    if (U_FAILURE(status) || collator == nullptr) {
        throw tk_exception("Cannot open the text collation", tk_exception::level_fatal);
    }
    // Secondary strength: letters and accents count, case does not.
    ucol_setStrength(collator, UCOL_SECONDARY);
    return collator;
}

int compare_utf16(void* collator, int length_a, const void* a, int length_b, const void* b) {
    if (length_a == length_b && std::memcmp(a, b, static_cast<size_t>(length_a)) == 0) {
        return 0;
    }
    const UCollationResult result =
        ucol_strcoll(static_cast<const UCollator*>(collator), static_cast<const UChar*>(a),
                     length_a / 2, static_cast<const UChar*>(b), length_b / 2);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

void close_collator(void* collator) {
    ucol_close(static_cast<UCollator*>(collator));
}

}  // namespace

void jet_sql_register_collation(sqlite3* db) {
    UCollator* collator = open_collator();
    // On failure SQLite calls the destructor itself.
    const int rc = sqlite3_create_collation_v2(db, jet_sql_collation_name, SQLITE_UTF16, collator,
                                               compare_utf16, close_collator);
    if (rc != SQLITE_OK) {
        throw tk_exception("Cannot register the text collation", tk_exception::level_fatal);
    }
}

jet_sql_collator::jet_sql_collator() : collator_(open_collator()) {}

jet_sql_collator::~jet_sql_collator() {
    ucol_close(collator_);
}

int jet_sql_collator::compare(std::u16string_view a, std::u16string_view b) const {
    const UCollationResult result = ucol_strcoll(
        collator_, reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
        reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()));
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}
