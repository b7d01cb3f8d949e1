#include <sys/prctl.h>

#include <clocale>
#include <exception>
#include <iterator>
#include <optional>

#include "agent/agent_fatal_exit.h"
#include "agent/agent_list.h"
#include "agent/agent_options.h"
#include "agent/agent_run.h"
#include "agent/agent_usage.h"
#include "common/common_console_conversion_reporter.h"
#include "common/common_console_error_handler.h"
#include "common/common_mervane_convertor.h"
#include "tk/tk_trace_log.h"

// MRVAGENT: converts one MS Access database into a DB2 schema, unattended. Exit code 0 when
// every selected table converted whole, 1 when the run went through but a table failed,
// rows were refused or a listed table is missing, -1 when nothing was converted or the run
// was cut short.
int main(int argc, char** argv) {
    // The process holds passwords: no core dump of it is written, and other processes of the
    // same user cannot attach to it or read its memory.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // Arguments, file names and messages are in the locale's character set. Numbers keep the
    // C form ('.' as decimal point) whatever the locale: they are written into SQL text and
    // read back from it.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    // Off until --logfile= names a file; only milestones and errors are written.
    tk_trace_log trace_log("", false, 3, false);
    console_error_handler errors(std::size(agent_error_texts), agent_error_texts);
    std::optional<mervane_convertor> converter(std::in_place);
    console_conversion_reporter console(*converter);
    converter->set_reporter(&console);
    errors.set_before_report([&console] { console.clear_live_line(); });

    int exit_code = 0;
    try {
        bool list_only = false;
        if (argc < 2 || !parse_cmd_line(argc, argv, &list_only)) {
            fatal_exit(agent_usage_text(agent_major_version, agent_minor_version));
        }
        if (list_only) {
            exit_code = agent_list(*converter, stdout);
        } else {
            // An error that ends the process from here on still leaves the run's summary.
            errors.set_before_exit([&] { console.on_summary(converter->summary()); });
            exit_code = agent_run(*converter);
            errors.set_before_exit(nullptr);
        }
        converter.reset();
    } catch (const tk_exception& e) {
        errors.handle(e, false);
        exit_code = -1;
    } catch (const std::exception& e) {
        fatal_exit(e.what());
    }
    // The trace the user asked for is part of the run: a log that could not be written (a
    // full disk) fails the run even when the conversion went through.
    if (!trace_log.failure().empty()) {
        fatal_exit(trace_log.failure());
    }
    return exit_code;
}
