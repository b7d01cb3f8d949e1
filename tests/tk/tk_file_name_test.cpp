#include "tk/files/tk_file_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "tk/files/tk_exe_path.h"
#include "tk/tk_exception.h"

namespace {

std::string current_directory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

TEST(tk_file_name_test, splits_absolute_names) {
    const struct {
        const char* name;
        const char* folder;
        const char* file;
        const char* extension;
    } cases[] = {
        {"/data/north.mdb", "/data/", "north", ".mdb"},
        {"/data/archive.2024.mdb", "/data/", "archive.2024", ".mdb"},
        {"/data/README", "/data/", "README", ""},
        {"/data/dir.d/file", "/data/dir.d/", "file", ""},
        {"/data/./a/../b.log", "/data/", "b", ".log"},
        {"//data///c.txt", "/data/", "c", ".txt"},
        {"/data/sub/", "/data/sub/", "", ""},
        {"/", "/", "", ""},
        {"/../x.y", "/", "x", ".y"},
    };
    for (const auto& c : cases) {
        const tk_file_name name(c.name);
        EXPECT_EQ(name.folder(), c.folder) << c.name;
        EXPECT_EQ(name.name(), c.file) << c.name;
        EXPECT_EQ(name.extension(), c.extension) << c.name;
        EXPECT_EQ(name.drive(), "") << c.name;
    }
}

TEST(tk_file_name_test, a_name_without_folder_lies_in_the_current_directory) {
    const tk_file_name name("trace.log");
    EXPECT_EQ(name.folder_path(), current_directory() + "/");
    EXPECT_EQ(name.full_path(), current_directory() + "/trace.log");
    const tk_file_wname wide(u"sub/../\u00e9t\u00e9.mdb");
    EXPECT_EQ(wide.name(), u"\u00e9t\u00e9");
    EXPECT_EQ(wide.extension(), u".mdb");
}

TEST(tk_file_name_test, an_empty_name_stands_for_the_executable_folder) {
    const tk_file_name name("");
    const std::string exe = tk_executable_path();
    EXPECT_EQ(name.folder(), exe.substr(0, exe.rfind('/') + 1));
    EXPECT_EQ(name.name(), "");
}

TEST(tk_file_name_test, set_extension_adds_a_missing_dot) {
    tk_file_wname name(u"/data/north");
    name.set_extension(u"mdb");
    EXPECT_EQ(name.extension(), u".mdb");
    EXPECT_EQ(name.full_path(), u"/data/north.mdb");
    name.set_extension(u".log");
    EXPECT_EQ(name.full_path(), u"/data/north.log");
    name.set_extension(u"");
    EXPECT_EQ(name.full_path(), u"/data/north");
}

TEST(tk_file_name_test, a_null_name_is_an_internal_error) {
    EXPECT_THROW(tk_file_name(static_cast<const char*>(nullptr)), tk_mail_assertion);
    try {
        tk_file_wname(static_cast<const char16_t*>(nullptr));
        FAIL();
    } catch (const tk_mail_assertion& e) {
        EXPECT_EQ(e.message(),
                  "Internal error: \ncode=" + tk_mail_assertion::location_code("tk_fname", 75));
    }
}

}  // namespace
