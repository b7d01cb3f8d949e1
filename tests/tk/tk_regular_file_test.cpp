#include "tk/files/tk_regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support_temp_folder.h"
#include "tk/text/tk_escape.h"

namespace {

TEST(tk_regular_file, reads_a_regular_file_whole_and_refuses_everything_else) {
    temp_folder folder;
    const std::string file = folder.write("f.txt", "abc\n");
    const std::string fifo = folder.path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = folder.path("dir");
    std::filesystem::create_directory(dir);
    const std::string big = folder.write("big.txt", std::string(101, 'x'));
    struct read_case {
        std::string path;
        tk_read_status status;
    };
    for (const read_case& c :
         {read_case{file, tk_read_status::ok}, read_case{fifo, tk_read_status::not_regular},
          read_case{"/dev/zero", tk_read_status::not_regular},
          read_case{dir, tk_read_status::directory},
          read_case{folder.path("none"), tk_read_status::missing},
          read_case{big, tk_read_status::too_large}}) {
        std::string content = "stale";
        EXPECT_EQ(tk_read_regular_file(c.path, 100, content), c.status) << c.path;
        EXPECT_EQ(content, c.status == tk_read_status::ok ? "abc\n" : "") << c.path;
    }
    std::string content;
    EXPECT_EQ(tk_read_regular_file(big, 101, content), tk_read_status::ok);
    EXPECT_EQ(content.size(), 101u);
}

TEST(tk_escape, control_characters_become_visible_and_text_stays) {
    EXPECT_EQ(tk_escape_controls("a\x1b[2Jb\x07\x7f"), "a\\x1B[2Jb\\x07\\x7F");
    EXPECT_EQ(tk_escape_controls("line one\nline\ttwo"), "line one\nline\ttwo");
    EXPECT_EQ(tk_escape_controls("name\nwith\tbreaks", false), "name\\x0Awith\\x09breaks");
    EXPECT_EQ(tk_escape_controls("Stra\xC3\x9F"
                                 "e \xC2\x9B"
                                 "1m"),
              "Stra\xC3\x9F"
              "e \\u009B1m");
}

}  // namespace
