#pragma once

#include "common/common_conversion_summary.h"
#include "common/common_mervane_convertor.h"

// Exit codes a script can trust.
inline constexpr int agent_exit_whole = 0;
// The run went through its selection, but a table failed, rows were refused or a listed
// table is missing from the source.
inline constexpr int agent_exit_partial = 1;
// Nothing was converted, or the run was cut short (255 as the shell sees it).
inline constexpr int agent_exit_failed = -1;

// The exit code a run's summary calls for.
int agent_exit_code(const conversion_summary& summary);

// The agent's run once the options are complete: check the source database, connect to DB2
// and convert, on this thread. Errors are reported through the error policy; the summary
// of the run goes to the converter's reporter however the run ends. Returns the exit code.
int agent_run(mervane_convertor& converter);
