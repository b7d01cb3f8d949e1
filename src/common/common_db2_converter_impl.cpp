#include "common/common_db2_converter_impl.h"

#include <optional>
#include <string>

#include "db2/db2_array_size.h"
#include "db2/db2_database.h"
#include "tk/text/tk_string.h"
#include "tk/text/tk_wipe.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::u16string_view db2_section = u"DB2 settings";

void load_if_present(const tk_profile& profile, std::u16string_view key, std::u16string& field) {
    std::u16string value = profile.get_value(db2_section, key);
    if (!value.empty()) {
        field = std::move(value);
    }
}

constexpr std::u16string_view array_size_key = u"array size";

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
        try {
            engine_.create_schema(schema_);
        } catch (const tk_exception&) {
            // Another run may have made it since it was looked for (two first runs at
            // once): losing that race is no failure when the schema now exists.
            if (!engine_.is_schema_exist(schema_)) {
                throw;
            }
            TK_TRACE(2, "The schema was made by another session meanwhile");
        }
    }
    std::unique_ptr<db2_database> destination = engine_.open_db(schema_, user_, password_);
    destination->set_uppercase(uppercase);
    db2_write_settings writing;
    writing.array_size =
        array_size_ != 0 ? array_size_ : db2_data_source_array_size(engine_.database());
    writing.pipelined = pipelined_;
    TK_TRACE(2, "Rows are sent in arrays of %d%s", static_cast<int>(writing.array_size),
             writing.pipelined ? " while the next ones are read" : "");
    destination->set_write_settings(writing);
    return destination;
}

db2_converter_impl::~db2_converter_impl() {
    tk_wipe(password_);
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
    const std::u16string rows = profile.get_value(db2_section, array_size_key);
    if (!rows.empty()) {
        const std::optional<std::uint32_t> parsed = db2_parse_array_size(rows);
        if (!parsed) {
            throw tk_exception(db2_array_size_message, tk_exception::level_fatal);
        }
        array_size_ = *parsed;
    }
    return true;
}

bool db2_converter_impl::store_profile(tk_profile& profile) const {
    store_if_present(profile, u"user", user_);
    store_if_present(profile, u"password", password_);
    store_if_present(profile, u"schema", schema_);
    // Written only when set, so that a profile without it stays as it was.
    if (array_size_ != 0) {
        const std::string digits = std::to_string(array_size_);
        profile.set_value(db2_section, array_size_key,
                          std::u16string(digits.begin(), digits.end()));
    }
    return true;
}
