#include "agent/agent_run.h"

#include "tk/tk_exception.h"

void agent_run(mervane_convertor& /*converter*/) {
    // The source check, the DB2 connection and the conversion driver arrive with the Access
    // and DB2 sides; until then the agent stops here, after reading and checking the options.
    throw tk_exception(
        "The conversion is not built yet: the options were read and checked, nothing was "
        "converted.",
        tk_exception::level_fatal);
}
