#include "tk/files/tk_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "support_temp_folder.h"

namespace {

std::string current_directory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

TEST(tk_file_system_test, a_file_exists_when_it_can_be_opened) {
    temp_folder folder;
    const std::string file = folder.write("a.txt", "x");
    EXPECT_TRUE(tk_is_file_exist(file, 0));
    EXPECT_TRUE(tk_is_file_exist(file, 1));
    EXPECT_TRUE(tk_is_file_exist(std::u16string(file.begin(), file.end()), 0));
    EXPECT_FALSE(tk_is_file_exist(folder.path("missing"), 0));
    EXPECT_FALSE(tk_is_file_exist(folder.path(), 0)) << "a folder is not a file";
    if (geteuid() != 0) {
        chmod(file.c_str(), 0444);
        EXPECT_TRUE(tk_is_file_exist(file, 0));
        EXPECT_FALSE(tk_is_file_exist(file, 1));
    }
}

TEST(tk_file_system_test, path_exists_leaves_the_current_directory_alone) {
    temp_folder folder;
    const std::string before = current_directory();
    EXPECT_TRUE(tk_is_path_exist(folder.path()));
    EXPECT_TRUE(tk_is_path_exist(folder.path() + "/"));
    EXPECT_FALSE(tk_is_path_exist(folder.path("missing")));
    EXPECT_FALSE(tk_is_path_exist(folder.write("file", "x")));
    EXPECT_EQ(current_directory(), before);
}

TEST(tk_file_system_test, the_keeper_returns_to_the_previous_directory) {
    temp_folder folder;
    const std::string before = current_directory();
    {
        tk_current_dir_keeper keeper(folder.path());
        EXPECT_TRUE(keeper.changed());
        EXPECT_EQ(current_directory(), std::filesystem::canonical(folder.path()).string());
    }
    EXPECT_EQ(current_directory(), before);
    {
        tk_current_dir_keeper keeper(folder.path("missing"));
        EXPECT_FALSE(keeper.changed());
        EXPECT_EQ(current_directory(), before);
    }
    EXPECT_EQ(current_directory(), before);
}

}  // namespace
