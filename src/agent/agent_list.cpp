#include "agent/agent_list.h"

#include "agent/agent_run.h"
#include "common/common_error_handler.h"
#include "tk/text/tk_code_page.h"
#include "tk/text/tk_escape.h"
#include "tk/tk_exception.h"

namespace {

std::string shown(const std::u16string& name) {
    return tk_escape_controls(tk_wide_to_ansi(name), false);
}

}  // namespace

int agent_list(mervane_convertor& converter, std::FILE* out) {
    mervane_convertor::database_listing listing;
    try {
        converter.acc().check_acc_base(converter.source(), converter.acc().db_password());
        listing = converter.list_database();
    } catch (const tk_exception& e) {
        error_handler::ref().handle(e, false);
        return agent_exit_failed;
    }
    for (const auto& [name, rows] : listing.tables) {
        std::fprintf(out, "%s\ttable, %d rows\n", shown(name).c_str(), static_cast<int>(rows));
    }
    for (const auto& [name, kind] : listing.queries) {
        std::fprintf(out, "%s\t%s\n", shown(name).c_str(), kind.c_str());
    }
    std::fflush(out);
    return agent_exit_whole;
}
