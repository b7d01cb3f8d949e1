#include "agent/agent_options.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "agent/agent_fatal_exit.h"
#include "agent/agent_secrets.h"
#include "agent/agent_tab_file.h"
#include "agent/agent_usage.h"
#include "common/common_error_handler.h"
#include "common/common_mervane_convertor.h"
#include "tk/text/tk_code_page.h"
#include "tk/text/tk_wipe.h"
#include "tk/tk_trace_log.h"

const tk_cmdli_option agent_options[20] = {
    {"--accp=", option_accp},        {"--dest=", option_dest},
    {"--help", option_help},         {"--logfile=", option_logfile},
    {"--mode=", option_mode},        {"--uppercase", option_uppercase},
    {"--profile=", option_profile},  {"--pswd=", option_pswd},
    {"--schema=", option_schema},    {"--silent", option_silent},
    {"--skip_idx", option_skip_idx}, {"--src=", option_src},
    {"--tab_def", option_tab_def},   {"--tab_file=", option_tab_file},
    {"--user=", option_user},        {"--sysdb=", option_sysdb},
    {"--uglu=", option_uglu},        {"--uglp=", option_uglp},
    {"--list", option_list},         {"", tk_cmdli::unrecognised_code},
};

namespace {

// Options read into local strings and applied once every argument is read: the last
// occurrence wins. The DB2 connection options count only when no profile was loaded (the
// profile holds them); the Access password and the workgroup options count either way.
struct collected_options {
    std::u16string db_password;
    std::u16string dest;
    std::u16string password;
    std::u16string schema;
    std::u16string user;
    std::u16string ugl_file;
    std::u16string ugl_user;
    std::u16string ugl_password;
    std::set<int> given;

    collected_options() = default;
    collected_options(const collected_options&) = delete;
    collected_options& operator=(const collected_options&) = delete;
    ~collected_options() {
        tk_wipe(db_password);
        tk_wipe(password);
        tk_wipe(ugl_password);
    }

    std::u16string* field(int code) {
        switch (code) {
            case option_accp:
                return &db_password;
            case option_pswd:
                return &password;
            case option_schema:
                return &schema;
            case option_user:
                return &user;
            case option_sysdb:
                return &ugl_file;
            case option_uglu:
                return &ugl_user;
            case option_uglp:
                return &ugl_password;
            default:
                return nullptr;
        }
    }
    bool has(int code) const { return given.count(code) != 0; }
};

bool is_password_option(int code) {
    return code == option_accp || code == option_pswd || code == option_uglp;
}

struct password_source {
    int option;
    const char* option_text;
    const char* variable;
    const char* prompt;
};

constexpr password_source password_sources[] = {
    {option_pswd, "--pswd=", "MRV_DB2_PASSWORD", "DB2 password: "},
    {option_accp, "--accp=", "MRV_ACCESS_PASSWORD", "MS Access database password: "},
    {option_uglp, "--uglp=", "MRV_WORKGROUP_PASSWORD", "MS Access workgroup password: "},
};

// A password option with a value is taken as it is; given empty, the password is asked at
// the terminal; not given, it comes from its environment variable when that is set. True
// when a password was given one of these ways.
bool resolve_password(collected_options& collected, const password_source& source) {
    std::u16string& target = *collected.field(source.option);
    std::optional<std::string> secret;
    if (collected.has(source.option)) {
        if (!target.empty()) {
            return true;
        }
        secret = agent_ask_at_terminal(source.prompt);
        if (!secret) {
            fatal_exit(std::string("The password of ") + source.option_text +
                       " cannot be asked: there is no terminal. Set " + source.variable +
                       " instead.");
        }
    } else {
        secret = agent_take_environment(source.variable);
        if (!secret) {
            return false;
        }
    }
    target = tk_ansi_to_wide(*secret);
    tk_wipe(*secret);
    return true;
}

// Only the plain decimal forms 0 to 3 are modes: "03", "+1", " 1", "" and "4" are not.
bool parse_mode(const char* text, std::int32_t& mode) {
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    TK_TRACE(2, "\tgot mode %d", static_cast<int>(number));
    if (errno != 0 || std::to_string(number) != text || number < 0 || number > 3) {
        return false;
    }
    mode = static_cast<std::int32_t>(number);
    return true;
}

}  // namespace

bool parse_cmd_line(int argc, char** argv, bool* list_only) {
    TK_TRACE(1, "parse_cmd_line");
    for (int i = 0; i < argc; ++i) {
        TK_TRACE(1, "parameter #%d: %s", i, argv[i]);
    }
    mervane_convertor& converter = mervane_convertor::ref();
    collected_options collected;
    bool profile_loaded = false;

    tk_cmdli reader(argc - 1, argv + 1, agent_options);
    for (; reader.has_more(); reader.next()) {
        const char* value = reader.value();
        switch (const int code = reader.code()) {
            case option_accp:
            case option_pswd:
            case option_schema:
            case option_sysdb:
            case option_uglu:
            case option_uglp:
            case option_user:
                *collected.field(code) = tk_ansi_to_wide(value);
                collected.given.insert(code);
                if (is_password_option(code)) {
                    // Out of the process's command line from now on (ps shows it until
                    // here); the arguments are the process's own, writable memory.
                    char* argument = const_cast<char*>(reader.argument());
                    agent_hide_argument_value(argument, static_cast<std::size_t>(value - argument));
                }
                break;
            case option_dest:
                collected.dest = tk_ansi_to_wide(value);
                TK_WTRACE(1, u"parse_cmd_line - got dest %s", collected.dest.c_str());
                converter.set_destination(collected.dest);
                break;
            case option_help:
                fatal_exit(agent_usage_text(agent_major_version, agent_minor_version));
            case option_logfile:
                TK_TRACE(1, "parse_cmd_line - got logfile %s", value);
                converter.set_logfile(value);
                break;
            case option_mode: {
                std::int32_t mode = 0;
                if (!parse_mode(value, mode)) {
                    fatal_exit(udb_converter::invalid_mode_message);
                }
                converter.set_mode(mode);
                break;
            }
            case option_silent:
                TK_TRACE(1, "parse_cmd_line - silent mode is ON");
                converter.set_silent(true);
                if (error_handler::exists()) {
                    error_handler::ref().set_silent(true);
                }
                break;
            case option_skip_idx:
                TK_TRACE(2, "\tskip converting indexes");
                converter.set_skip_indexes(true);
                break;
            case option_src: {
                std::u16string source = tk_ansi_to_wide(value);
                TK_WTRACE(1, u"parse_cmd_line - got src %s", source.c_str());
                converter.set_source(std::move(source));
                break;
            }
            case option_tab_def:
                TK_TRACE(2, "\tconvert table definitions only");
                converter.set_definitions_only(true);
                break;
            case option_tab_file:
                TK_TRACE(2, "\tparse_cmd_line - got tab_file %s", value);
                process_tab_file(value);
                collected.given.insert(code);
                break;
            case option_list:
                collected.given.insert(code);
                break;
            case option_uppercase:
                TK_TRACE(2, "\tmake table names uppercase");
                converter.set_uppercase(true);
                break;
            case option_profile: {
                const std::u16string path = tk_ansi_to_wide(value);
                TK_WTRACE(1, u"parse_cmd_line - got profile %s", path.c_str());
                std::string why;
                try {
                    profile_loaded = converter.load_profile_file(path, &why);
                } catch (const tk_exception& e) {
                    // A setting the profile holds is invalid: the run must not guess.
                    fatal_exit(e.message() + " in profile " + value);
                }
                // A profile the user named and that cannot be read would leave the run to
                // whatever the other options say: it ends here, saying why.
                if (!profile_loaded) {
                    fatal_exit("Profile file '" + std::string(value) + "' cannot be loaded: " +
                               (why.empty() ? std::string("its settings are not valid") : why) +
                               ".\nPlease verify the correct path/name was given.");
                }
                break;
            }
            default:
                // Unrecognised: the reader keeps it, and the usage is shown below.
                break;
        }
    }
    if (reader.unrecognised_count() != 0) {
        return false;
    }
    // Without a table list the run converts every table, as the usage text says; a
    // profile's own selection still counts.
    converter.set_all_tables_by_default(!collected.has(option_tab_file));
    const bool listing = collected.has(option_list);
    if (list_only != nullptr) {
        *list_only = listing;
    }
    if (listing) {
        // The listing reads the Access file alone: nothing of DB2 is asked for.
        if (converter.source().empty()) {
            fatal_exit("You should enter MS Access database name");
        }
        if (resolve_password(collected, password_sources[1])) {
            converter.acc().set_db_password(collected.db_password);
        }
        (void)resolve_password(collected, password_sources[2]);
        if (collected.has(option_sysdb) || collected.has(option_uglu) ||
            collected.has(option_uglp)) {
            converter.acc().store_ugl_settings(collected.ugl_file, collected.ugl_user,
                                               collected.ugl_password);
        }
        return true;
    }
    if (converter.destination().empty()) {
        fatal_exit("You should enter DB2 database name");
    }
    if (converter.source().empty()) {
        fatal_exit("You should enter MS Access database name");
    }
    if (!profile_loaded && collected.schema.empty()) {
        fatal_exit("You should enter DB2 schema name");
    }
    bool password_given[std::size(password_sources)] = {};
    for (std::size_t i = 0; i < std::size(password_sources); ++i) {
        password_given[i] = resolve_password(collected, password_sources[i]);
    }
    if (!profile_loaded) {
        converter.acc().set_db_password(collected.db_password);
        // A name from --dest= is the collected one; without it, the name a profile gave
        // earlier stays (an empty name would undo the check above).
        converter.db2().set_connection(
            collected.dest.empty() ? converter.destination() : collected.dest, collected.user,
            collected.password);
        converter.db2().set_schema(collected.schema);
        converter.acc().store_ugl_settings(collected.ugl_file, collected.ugl_user,
                                           collected.ugl_password);
        return true;
    }
    // A profile holds no Access password and no workgroup settings, and it may hold no DB2
    // password (the safe way to keep one): what was given besides it counts.
    if (password_given[1]) {
        converter.acc().set_db_password(collected.db_password);
    }
    if (collected.has(option_sysdb) || collected.has(option_uglu) || password_given[2]) {
        converter.acc().store_ugl_settings(collected.ugl_file, collected.ugl_user,
                                           collected.ugl_password);
    }
    if (password_given[0] && converter.db2().password().empty()) {
        converter.db2().set_connection(converter.destination(), converter.db2().user(),
                                       collected.password);
    }
    return true;
}
