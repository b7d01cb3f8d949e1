#include "agent/agent_run.h"

#include "common/common_error_handler.h"
#include "tk/tk_exception.h"

namespace {

constexpr int exit_failed = -1;

}  // namespace

int agent_run(mervane_convertor& converter) {
    try {
        converter.acc().check_acc_base(converter.source(), converter.acc().db_password());
        converter.db2().connect_db2_server(converter.db2().get_db_name());
    } catch (const tk_exception& e) {
        // Nothing was converted: a script that ran the agent must not take this for
        // success, whatever the level of the error.
        error_handler::ref().handle(e, false);
        return exit_failed;
    }
    converter.run();
    return converter.run_completed() ? 0 : exit_failed;
}
