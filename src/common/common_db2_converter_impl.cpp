#include "common/common_db2_converter_impl.h"

#include "db2/db2_database.h"
#include "tk/text/tk_string.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::u16string_view db2_section = u"DB2 settings";

void load_if_present(const tk_profile& profile, std::u16string_view key, std::u16string& field) {
    std::u16string value = profile.get_value(db2_section, key);
    if (!value.empty()) {
        field = std::move(value);
    }
}

void store_if_present(tk_profile& profile, std::u16string_view key, const std::u16string& value) {
    if (!value.empty()) {
        profile.set_value(db2_section, key, value);
    }
}

}  // namespace

db2_converter_impl::db2_converter_impl(tk_converter& settings) : settings_(settings) {
    TK_TRACE(2, "db2_converter_impl::ctor");
}

void db2_converter_impl::connect_db2_server(const std::u16string& db_name) {
    TK_WTRACE(2, u"db2_converter_impl::connect_db2_server(%s)", db_name.c_str());
    connected_ = false;
    engine_.connect(db_name, user_, password_);
    connected_ = true;
}

std::unique_ptr<udb_database> db2_converter_impl::open_destination(bool uppercase) {
    if (!engine_.is_schema_exist(schema_)) {
        engine_.create_schema(schema_);
    }
    std::unique_ptr<db2_database> destination = engine_.open_db(schema_, user_, password_);
    destination->set_uppercase(uppercase);
    return destination;
}

void db2_converter_impl::set_connection(std::u16string db_name, std::u16string user,
                                        std::u16string password) {
    user_ = std::move(user);
    password_ = std::move(password);
    set_db_name(std::move(db_name));
}

void db2_converter_impl::set_schema(std::u16string_view schema) {
    schema_ = tk_wstring::to_upper(schema);
}

bool db2_converter_impl::load_profile(const tk_profile& profile) {
    load_if_present(profile, u"user", user_);
    load_if_present(profile, u"password", password_);
    // Upper-cased as --schema= and the wizard's field are: every statement names the
    // schema so, and a lower-case one would be created apart from its tables.
    std::u16string schema;
    load_if_present(profile, u"schema", schema);
    if (!schema.empty()) {
        set_schema(schema);
    }
    return true;
}

bool db2_converter_impl::store_profile(tk_profile& profile) const {
    store_if_present(profile, u"user", user_);
    store_if_present(profile, u"password", password_);
    store_if_present(profile, u"schema", schema_);
    return true;
}
