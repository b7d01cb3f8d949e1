#include "dao/dao_field.h"

#include "dao/dao_types.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::string_view fake_date = "1899-12-30";
constexpr std::u16string_view fake_date_wide = u"1899-12-30";

template <class String, class View>
void apply_fake_date(String& text, View fake, View zero_date, View midnight) {
    const auto position = text.find(fake);
    if (position == String::npos) {
        return;
    }
    TK_TRACE(1, "Fake date has been found");
    if (text.size() > fake.size()) {
        text.replace(position, fake.size(), zero_date);
    } else {
        TK_TRACE(1, "Transform pure fake date to pure time");
        text.assign(midnight);
    }
}

}  // namespace

void dao_apply_fake_date(std::string& text) {
    apply_fake_date(text, fake_date, std::string_view("0000-00-00"), std::string_view("00:00:00"));
}

void dao_apply_fake_date(std::u16string& text) {
    apply_fake_date(text, fake_date_wide, std::u16string_view(u"0000-00-00"),
                    std::u16string_view(u"00:00:00"));
}

dao_field::dao_field(std::shared_ptr<const std::u16string> name, std::uint32_t size,
                     bool b_not_null, bool b_identity, std::int16_t dao_type)
    : udb_field(std::move(name), size, ole_variant(), b_not_null, b_identity),
      dao_type_(dao_type),
      declared_type_(dao_vartype_of(dao_type)) {
    TK_TRACE(1, "dao_field::ctor");
}

std::string dao_field::to_string() const {
    TK_TRACE(1, "dao_field::to_string");
    std::string text = ole_variant::to_string();
    if (declared_type_ == VT_DATE) {
        dao_apply_fake_date(text);
    }
    return text;
}

std::u16string dao_field::to_wstring() const {
    TK_TRACE(1, "dao_field::to_wstring");
    std::u16string text;
    to_wstring_into(text);
    return text;
}

void dao_field::to_wstring_into(std::u16string& out) const {
    ole_variant::to_wstring_into(out);
    if (declared_type_ == VT_DATE) {
        dao_apply_fake_date(out);
    }
}
