#pragma once

#include "common/common_mervane_convertor.h"

// The agent's run once the options are complete: check the source database, connect to DB2
// and convert, on this thread. Returns the exit code: 0 when the conversion ran through
// (errors on single tables or rows were printed), -1 when it could not start or an error
// ended it early. Errors are reported through the error policy.
int agent_run(mervane_convertor& converter);
