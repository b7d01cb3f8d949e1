// The trace log the user asked for is part of the run: a conversion whose log could not be
// written does not end as a success.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "e2e_agent.h"
#include "e2e_catalog.h"

namespace {

TEST(trace_log_test, a_log_on_a_full_disk_ends_the_run_with_255_and_says_so) {
    agent_destination destination;
    const std::string disk = destination.folder().path("disk");
    std::filesystem::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
    }
    {
        // Every block taken: the log can be created but not written.
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }
    const std::string log = disk + "/trace.log";
    const process_result result = destination.convert(
        {"--src=" + fixture_path("demo.mdb"), "--schema=logged",
         "--tab_file=" + destination.table_list("t.txt", {"Suppliers"}), "--logfile=" + log});
    umount2(disk.c_str(), MNT_DETACH);
    EXPECT_EQ(result.exit_code, 255) << result.out << result.err;
    EXPECT_NE(result.err.find("Cannot write the trace log '" + log + "': No space left on device."),
              std::string::npos)
        << result.err;
    // The conversion itself went through: what landed is there.
    EXPECT_FALSE(catalog_tables(destination.session(), "LOGGED").empty()) << result.out;
}

}  // namespace
