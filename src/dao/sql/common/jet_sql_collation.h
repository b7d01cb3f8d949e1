#pragma once

#include <string_view>

struct sqlite3;
struct UCollator;

// Access compares text without regard to case (accents still count), in the order of the
// user's locale. The copied tables' text columns and every text comparison of a
// translated query use this collation, registered under jet_sql_collation_name.
inline constexpr const char* jet_sql_collation_name = "jet_text";

// Registers the collation on the connection; the connection owns it from then on.
void jet_sql_register_collation(sqlite3* db);

// A collator of the same kind, for the functions that compare text (StrComp).
class jet_sql_collator {
  public:
    jet_sql_collator();
    ~jet_sql_collator();
    jet_sql_collator(const jet_sql_collator&) = delete;
    jet_sql_collator& operator=(const jet_sql_collator&) = delete;

    int compare(std::u16string_view a, std::u16string_view b) const;

  private:
    UCollator* collator_;
};
