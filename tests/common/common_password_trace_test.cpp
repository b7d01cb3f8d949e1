// Passwords never reach the trace log.
#include <gtest/gtest.h>

#include "common/common_acc_converter_impl.h"
#include "support_trace_capture.h"

namespace {

TEST(common_password_trace_test, workgroup_password_is_masked) {
    const trace_capture trace(1);
    acc_converter_impl acc;
    acc.store_ugl_settings(u"/wg/a.mdw", u"admin", u"hunter2");
    EXPECT_EQ(acc.ugl_password(), u"hunter2");
    acc.store_ugl_settings(u"", u"", u"");
    const std::string traced = trace.text();
    EXPECT_EQ(traced.find("hunter2"), std::string::npos);
    EXPECT_NE(traced.find("acc_converter_impl::store_ugl_settings(/wg/a.mdw,admin,***)\n"),
              std::string::npos);
    EXPECT_NE(traced.find("acc_converter_impl::store_ugl_settings(,,)\n"), std::string::npos);
}

}  // namespace
