#pragma once

#include "tk/settings/tk_cmdli.h"
#include "tk/tk_product.h"

// Option codes of the agent's command line.
enum agent_option : int {
    option_accp = 0,
    option_dest = 1,
    option_help = 2,
    option_logfile = 3,
    option_mode = 4,
    option_pswd = 5,
    option_schema = 6,
    option_silent = 7,
    option_skip_idx = 8,
    option_src = 9,
    option_tab_def = 10,
    option_tab_file = 11,
    option_sysdb = 12,
    option_uglu = 13,
    option_uglp = 14,
    option_uppercase = 15,
    option_profile = 16,
    option_user = 17,
    option_list = 18,
};

// Rows are tried in order, and an argument that begins with a row's prefix is that option:
// a prefix that begins another must come after it. The last row (empty prefix) catches
// everything else.
extern const tk_cmdli_option agent_options[20];

// Reads the arguments into the settings object. True when the settings are complete and
// the conversion may run (or, with --list, the listing: list_only is then set, and no DB2
// setting is needed); false when the usage text must be shown. Missing settings and an
// invalid mode end the program through fatal_exit; a log file that cannot be written raises
// a level-1 tk_exception.
bool parse_cmd_line(int argc, char** argv, bool* list_only = nullptr);

inline constexpr int agent_major_version = tk_product_major_version;
inline constexpr int agent_minor_version = tk_product_minor_version;
