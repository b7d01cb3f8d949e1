#include "tk/files/tk_file.h"

#include <gtest/gtest.h>

#include "support_temp_folder.h"
#include "tk/tk_exception.h"

namespace {

std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const tk_exception& e) {
        EXPECT_EQ(e.level(), 1);
        return e.message();
    }
    return "no exception";
}

TEST(tk_stdio_file_test, writing_beyond_the_end_pads_with_zero_bytes) {
    temp_folder folder;
    const std::string name = folder.write("f.bin", "abcdef");
    {
        tk_stdio_file file(name, tk_file::mode_write);
        EXPECT_EQ(file.get_length(), 6);
        file.put_at(10, "WXYZ", 4);
        EXPECT_EQ(file.get_length(), 14);
        file.put_at(1, "B", 1);
        char back[4];
        file.get_at(10, 4, back);
        EXPECT_EQ(std::string(back, 4), "WXYZ");
    }
    EXPECT_EQ(read_file(name), std::string("aBcdef\0\0\0\0WXYZ", 14));
}

TEST(tk_stdio_file_test, reading_past_the_end_fails_before_reading) {
    temp_folder folder;
    tk_stdio_file file(folder.write("f.bin", "abcdef"), 0);
    char buffer[8] = {'-', '-', '-', '-', '-', '-', '-', '-'};
    EXPECT_EQ(message_of([&] { file.get_at(4, 3, buffer); }), "Error reading from file");
    EXPECT_EQ(buffer[0], '-');
    file.get_at(4, 2, buffer);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(message_of([&] { file.put_at(0, "x", 1); }), "Cannot write into file");
}

TEST(tk_stdio_file_test, create_mode_makes_an_empty_file) {
    temp_folder folder;
    const std::string name = folder.write("f.bin", "old");
    tk_stdio_file file(name, tk_file::mode_write | tk_file::mode_create);
    EXPECT_EQ(file.get_length(), 0);
    EXPECT_EQ(file.name(), name);
}

TEST(tk_stdio_file_test, open_failures) {
    temp_folder folder;
    EXPECT_EQ(message_of([&] { tk_stdio_file(folder.path("missing"), 0); }),
              "Bad path or busy with another process");
    EXPECT_EQ(message_of([&] { tk_stdio_file(folder.path("missing"), tk_file::mode_write); }),
              "Error opening file");
    EXPECT_EQ(message_of([&] { tk_stdio_file(folder.path(""), tk_file::mode_write); }),
              "Error opening file");
    EXPECT_THROW(tk_stdio_file("", 0), tk_mail_assertion);
}

}  // namespace
