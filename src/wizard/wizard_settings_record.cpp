#include "wizard/wizard_settings_record.h"

#include <cstdint>
#include <optional>

#include "common/common_mervane_convertor.h"
#include "tk/settings/tk_reg_key.h"
#include "tk/tk_trace_log.h"
#include "wizard/wizard_secret_store.h"

namespace {

const char* const key_path = "Software\\Quillmark\\Mervane";
const char* const password_value = "pswd";

}  // namespace

bool serialize(mervane_convertor& settings, bool save, const tk_reg_root* root,
               wizard_secret_store& secrets) {
    TK_TRACE(1, "serialize( %d )", save ? 1 : 0);
    if (root == nullptr) {
        return false;
    }
    tk_reg_key key(key_path);
    if (key.create(root, key_path) != 0) {
        return false;
    }
    db2_converter_impl& db2 = settings.db2();
    std::int32_t mode = settings.mode();
    std::u16string destination = settings.destination();
    std::int32_t format = settings.destination_format();
    std::u16string schema = db2.schema();
    bool skip_indexes = settings.skip_indexes();
    std::u16string source = settings.source();
    bool definitions_only = settings.definitions_only();
    std::u16string user = db2.user();
    bool uppercase = settings.uppercase();
    std::u16string password = db2.password();
    if (!save) {
        mode = 0;
        format = 1;
        skip_indexes = false;
        definitions_only = false;
        uppercase = true;
    }

    bool all = key.exchange(save, "mode", mode);
    all = key.exchange(save, "dest", destination) && all;
    all = key.exchange(save, "format", format) && all;
    // The password is kept in the keyring, never in the file.
    if (save) {
        all = secrets.write(password_value, password) && all;
    } else if (const std::optional<std::u16string> stored = secrets.read(password_value)) {
        if (!stored->empty()) {
            password = *stored;
        }
    } else {
        all = false;
    }
    all = key.exchange(save, "schema", schema) && all;
    all = key.exchange(save, "skip_idx", skip_indexes) && all;
    all = key.exchange(save, "src", source) && all;
    all = key.exchange(save, "tab_def", definitions_only) && all;
    all = key.exchange(save, "user", user) && all;
    all = key.exchange(save, "uppercase", uppercase) && all;
    key.close();

    if (!save) {
        // A mode another program wrote that neither knows is not taken.
        if (mode >= udb_converter::mode_overwrite && mode <= udb_converter::mode_append) {
            settings.set_mode(mode);
        }
        settings.set_destination(destination);
        settings.set_destination_format(format);
        db2.set_connection(destination, user, password);
        db2.set_schema(schema);
        settings.set_skip_indexes(skip_indexes);
        settings.set_source(source);
        settings.set_definitions_only(definitions_only);
        settings.set_uppercase(uppercase);
    }
    return all;
}
