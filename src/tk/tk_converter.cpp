#include "tk/tk_converter.h"

#include "tk/files/tk_file_name.h"
#include "tk/files/tk_file_system.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

void tk_converter::set_logfile(const std::string& name) {
    TK_TRACE(1, "tk_convertor::set_logfile(%s)", name.c_str());
    if (!name.empty()) {
        if (tk_is_file_exist(name, 0) && !tk_is_file_exist(name, 1)) {
            throw tk_exception("Logfile name specifies an existing read-only file.",
                               tk_exception::level_fatal);
        }
        if (!tk_is_path_exist(tk_file_name(name).folder_path())) {
            throw tk_exception(
                "Logfile path does not exist.\nPlease verify the correct path was given.",
                tk_exception::level_fatal);
        }
    }
    log_file_name_ = name;
    if (!name.empty() && tk_trace_log::exists()) {
        tk_trace_log& log = tk_trace_log::ref();
        log.set_file_name(name);
        log.set_enabled(true);
        // A log that cannot be opened ends the run before it starts, not silently after.
        log.open_now();
    }
}

bool tk_converter::load_profile_file(const std::u16string& path, std::string* why) {
    tk_profile profile;
    return profile.read_file(path, why) && load_profile(profile);
}

void tk_converter::store_profile_file(const std::u16string& path) {
    tk_profile profile;
    if (store_profile(profile)) {
        profile.write_file(path);
    }
}
