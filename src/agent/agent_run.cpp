#include "agent/agent_run.h"

#include "common/common_error_handler.h"
#include "tk/tk_exception.h"

int agent_exit_code(const conversion_summary& summary) {
    if (!summary.completed || summary.nothing_converted()) {
        return agent_exit_failed;
    }
    return summary.whole() ? agent_exit_whole : agent_exit_partial;
}

int agent_run(mervane_convertor& converter) {
    conversion_reporter* reporter = converter.reporter();
    try {
        converter.acc().check_acc_base(converter.source(), converter.acc().db_password());
        converter.db2().connect_db2_server(converter.db2().get_db_name());
    } catch (const tk_exception& e) {
        // Nothing was converted: a script that ran the agent must not take this for
        // success, whatever the level of the error.
        error_handler::ref().handle(e, false);
        if (reporter != nullptr) {
            reporter->on_summary(converter.summary());
        }
        return agent_exit_failed;
    }
    converter.run();
    if (reporter != nullptr) {
        reporter->on_summary(converter.summary());
    }
    return agent_exit_code(converter.summary());
}
