#include "common/common_init_conversion.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "support_trace_capture.h"

namespace {

TEST(common_init_conversion_test, brackets_a_run_on_every_way_out) {
    const trace_capture trace(3);
    std::atomic<bool> finished{false};
    try {
        const init_conversion bracket(finished);
        EXPECT_FALSE(finished);
        throw std::runtime_error("the run failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(finished);
    const std::regex lines(
        "Conversion started on \\d\\d/\\d\\d/\\d{4} at \\d\\d:\\d\\d:\\d\\d\n\n"
        "Conversion ended on \\d\\d/\\d\\d/\\d{4} at \\d\\d:\\d\\d:\\d\\d\n\n");
    EXPECT_TRUE(std::regex_match(trace.text(), lines));
}

}  // namespace
