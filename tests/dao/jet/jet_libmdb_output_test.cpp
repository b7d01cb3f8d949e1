// What libmdb prints goes to the trace log, never to the console; a flood of one warning
// (a damaged block can make libmdb repeat it millions of times) is kept to its beginning
// and its last line instead of growing without end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dao/jet/libmdb/jet_libmdb_output.h"
#include "support_trace_capture.h"

namespace {

TEST(jet_libmdb_output, a_flood_of_messages_keeps_its_beginning_and_its_last_line) {
    trace_capture trace(3);
    jet_libmdb_output::forget_last_message();
    {
        jet_libmdb_output quiet;
        for (int i = 0; i < 100000; ++i) {
            std::fprintf(stderr, "Warning: unsupported data type %d.\n", i);
        }
        std::fprintf(stdout, "last words\n");
    }
    EXPECT_TRUE(trace.contains("libmdb: Warning: unsupported data type 0."));
    EXPECT_FALSE(trace.contains("libmdb: Warning: unsupported data type 99999."));
    EXPECT_TRUE(trace.contains("more bytes of messages left out"));
    EXPECT_EQ(jet_libmdb_output::last_message(), "last words");
    EXPECT_LT(trace.text().size(), 200u * 1024u);
}

}  // namespace
