#include "agent/agent_fatal_exit.h"

#include <cstdio>
#include <cstdlib>

#include "common/common_mervane_convertor.h"
#include "tk/text/tk_escape.h"
#include "tk/tk_trace_log.h"

void fatal_exit(const std::string& message) {
    TK_TRACE(3, "%s", message.c_str());
    if (!mervane_convertor::exists() || !mervane_convertor::ref().silent()) {
        std::fputs(tk_escape_controls(message).c_str(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    std::exit(-1);
}
