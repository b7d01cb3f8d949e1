#include "udb/udb_converter.h"

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::u16string_view available_queries_section = u"Available Queries";
constexpr std::u16string_view selected_tables_section = u"Selected Tables";
constexpr std::u16string_view generic_section = u"Generic settings";

// An option given in a profile: set unless the value is exactly "0"; an empty value leaves
// it as it is.
void load_option(const tk_profile& profile, std::u16string_view key, bool& option) {
    const std::u16string value = profile.get_value(generic_section, key);
    if (!value.empty()) {
        option = value != u"0";
    }
}

}  // namespace

void udb_converter::set_mode(std::int32_t mode) {
    TK_TRACE(1, "udb_converter::set_mode(%d)", mode);
    mode_ = mode;
}

std::u16string udb_converter::current_table_name() const {
    std::lock_guard lock(current_table_mutex_);
    return current_table_name_;
}

void udb_converter::set_current_table_name(std::u16string_view name) {
    std::lock_guard lock(current_table_mutex_);
    current_table_name_.assign(name);
}

bool udb_converter::load_profile(const tk_profile& profile) {
    TK_TRACE(1, "udb_converter::load_profile");
    // A mode the agent's --mode= would refuse is refused here too, before anything of the
    // profile is applied: taken as a digit, "x" or "9" would append without the structure
    // check.
    const std::u16string mode = profile.get_value(generic_section, u"mode");
    if (!mode.empty() && (mode.size() != 1 || mode[0] < u'0' || mode[0] > u'3')) {
        throw tk_exception(invalid_mode_message, tk_exception::level_fatal);
    }
    if (const tk_profile::section* tables = profile.find_section(selected_tables_section)) {
        for (const auto& [name, sql] : *tables) {
            selection_.emplace(name, sql);
            if (sql.empty()) {
                selected_tables_.push_back(name);
            }
        }
    }
    if (const tk_profile::section* queries = profile.find_section(available_queries_section)) {
        for (const auto& [name, sql] : *queries) {
            available_queries_.emplace(name, sql);
        }
    }
    if (std::u16string source = profile.get_value(generic_section, u"src"); !source.empty()) {
        set_source(std::move(source));
    }
    if (std::u16string destination = profile.get_value(generic_section, u"dest");
        !destination.empty()) {
        set_destination(std::move(destination));
    }
    load_option(profile, u"only definitions", definitions_only_);
    load_option(profile, u"skip indexes", skip_indexes_);
    if (!mode.empty()) {
        mode_ = static_cast<std::int32_t>(mode[0]) - static_cast<std::int32_t>(u'0');
    }
    return true;
}

bool udb_converter::store_profile(tk_profile& profile) {
    TK_TRACE(2, "udb_converter::store_profile");
    for (const auto& [name, sql] : available_queries_) {
        TK_WTRACE(1, u"Available Query: (%s,%s)", name.c_str(), sql.c_str());
        profile.set_value(available_queries_section, name, sql);
    }
    for (const auto& [name, sql] : selection_) {
        TK_WTRACE(1, u"Selected Query: (%s,%s)", name.c_str(), sql.c_str());
        profile.set_value(selected_tables_section, name, sql);
    }
    profile.set_value(generic_section, u"src", source());
    profile.set_value(generic_section, u"dest", destination());
    profile.set_value(generic_section, u"skip indexes", skip_indexes_ ? u"1" : u"0");
    profile.set_value(generic_section, u"only definitions", definitions_only_ ? u"1" : u"0");
    const char16_t mode_digit = static_cast<char16_t>(u'0' + mode_);
    profile.set_value(generic_section, u"mode", std::u16string_view(&mode_digit, 1));
    return true;
}
