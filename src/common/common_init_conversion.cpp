#include "common/common_init_conversion.h"

#include <ctime>

#include "tk/tk_trace_log.h"

namespace {

void trace_local_time(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    TK_TRACE(3, format, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
             local.tm_min, local.tm_sec);
}

}  // namespace

init_conversion::init_conversion(std::atomic<bool>& finished) : finished_(finished) {
    TK_TRACE(2, "init_conversion::ctor");
    trace_local_time("Conversion started on %02d/%02d/%04d at %02d:%02d:%02d\n");
}

init_conversion::~init_conversion() {
    TK_TRACE(2, "init_conversion::dtor");
    trace_local_time("Conversion ended on %02d/%02d/%04d at %02d:%02d:%02d\n");
    finished_.store(true, std::memory_order_release);
}
