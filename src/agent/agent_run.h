#pragma once

#include "common/common_mervane_convertor.h"

// The agent's run once the options are complete: check the source database, connect to DB2
// and convert, on this thread.
void agent_run(mervane_convertor& converter);
