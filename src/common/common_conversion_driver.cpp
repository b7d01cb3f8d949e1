#include "common/common_init_conversion.h"
#include "common/common_mervane_convertor.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

// The conversion driver needs the Access and DB2 sides; until they are in place a run ends
// at once with a clear error, inside the run bracket like every run.
void mervane_convertor::run() {
    TK_TRACE(2, "mervane_convertor::operator()");
    const init_conversion bracket(finished_flag());
    throw tk_exception("The conversion is not built yet: nothing was converted.",
                       tk_exception::level_fatal);
}
