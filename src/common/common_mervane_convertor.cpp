#include "common/common_mervane_convertor.h"

namespace {

constexpr std::u16string_view access_section = u"MS Access settings";
constexpr std::u16string_view destination_format_key = u"destination format";

}  // namespace

mervane_convertor::mervane_convertor() : db2_(*this) {}

mervane_convertor::~mervane_convertor() noexcept = default;

bool mervane_convertor::load_profile(const tk_profile& profile) {
    if (!udb_converter::load_profile(profile) || !db2_.load_profile(profile)) {
        return false;
    }
    if (const std::u16string format = profile.get_value(access_section, destination_format_key);
        !format.empty()) {
        destination_format_ = format == u"1" ? 1 : 0;
    }
    return true;
}

bool mervane_convertor::store_profile(tk_profile& profile) {
    if (!udb_converter::store_profile(profile) || !db2_.store_profile(profile)) {
        return false;
    }
    profile.set_value(access_section, destination_format_key,
                      destination_format_ == 1 ? u"1" : u"0");
    return true;
}
