#include "tk/settings/tk_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support_temp_folder.h"

namespace {

std::u16string wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

class tk_profile_test : public ::testing::Test {
  protected:
    // Reads the bytes as a profile file; the result of reading goes to `read_ok`.
    tk_profile read(const std::string& bytes) {
        tk_profile profile;
        read_ok = profile.read_file(wide(folder.write("p.mrv", bytes)));
        return profile;
    }
    temp_folder folder;
    bool read_ok = false;
};

TEST_F(tk_profile_test, a_new_profile_holds_three_empty_sections) {
    const tk_profile profile;
    ASSERT_EQ(profile.sections().size(), 3u);
    EXPECT_NE(profile.find_section(u"Available Queries"), nullptr);
    EXPECT_NE(profile.find_section(u"Selected Tables"), nullptr);
    EXPECT_NE(profile.find_section(u"Generic settings"), nullptr);
}

TEST_F(tk_profile_test, writes_utf8_lines_with_cr_lf_in_code_unit_order) {
    tk_profile profile;
    profile.set_value(u"Selected Tables", u"b", u"");
    profile.set_value(u"Selected Tables", u"Q", u"SELECT 1");
    profile.set_value(u"Selected Tables", u"\u00c9t\u00e9", u"");
    profile.set_value(u"Generic settings", u"src", u"");
    profile.set_value(u"Generic settings", u"mode", u"2");
    profile.set_value(u"Generic settings", u"mode", u"3");
    profile.set_value(u"DB2 settings", u"user", u"admin");
    const std::string file = folder.path("out.mrv");
    ASSERT_TRUE(profile.write_file(wide(file)));
    EXPECT_EQ(read_file(file),
              "[Available Queries]\r\n\r\n"
              "[DB2 settings]\r\nuser=admin\r\n\r\n"
              "[Generic settings]\r\nmode=2\r\nsrc=\r\n\r\n"
              "[Selected Tables]\r\nQ=SELECT 1\r\nb\r\n\xC3\x89t\xC3\xA9\r\n\r\n");
    struct stat info {};
    stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(tk_profile_test, reading_trims_lines_and_keys_but_not_values) {
    const tk_profile profile = read(
        "  [Generic settings]  \r\n"
        "  src  =  /data/a b.mdb  \r\n"
        "\tmode=2\n"
        "bare key \r\n"
        "\r\n"
        "   \n"
        "[Selected Tables]\n"
        "Order=Lines\n"
        "Orders\n"
        "last line without line feed");
    ASSERT_TRUE(read_ok);
    EXPECT_EQ(profile.get_value(u"Generic settings", u"src"), u"  /data/a b.mdb");
    EXPECT_EQ(profile.get_value(u"Generic settings", u"\tmode"), u"2") << "tabs are not blanks";
    const tk_profile::section* generic = profile.find_section(u"Generic settings");
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->count(u"bare key"), 1u);
    EXPECT_EQ(profile.get_value(u"Selected Tables", u"Order"), u"Lines")
        << "a table name with '=' reads back as a query";
    const tk_profile::section* tables = profile.find_section(u"Selected Tables");
    EXPECT_EQ(tables->size(), 3u);
    EXPECT_EQ(tables->count(u"last line without line feed"), 1u);
}

TEST_F(tk_profile_test, a_section_named_twice_is_continued_and_the_first_value_kept) {
    const tk_profile profile = read(
        "[Generic settings]\nmode=1\n[DB2 settings]\nuser=a\n"
        "[Generic settings]\nmode=2\nsrc=x.mdb\n");
    ASSERT_TRUE(read_ok);
    EXPECT_EQ(profile.get_value(u"Generic settings", u"mode"), u"1");
    EXPECT_EQ(profile.get_value(u"Generic settings", u"src"), u"x.mdb");
    EXPECT_EQ(profile.sections().size(), 4u);
}

TEST_F(tk_profile_test, refused_files_apply_nothing) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"key before any section", "mode=1\n[Generic settings]\nsrc=a\n"},
        {"bare key before any section", "comment\n[Generic settings]\n"},
        {"byte-order mark", "\xEF\xBB\xBF[Generic settings]\nsrc=a\n"},
        {"line of 4096 bytes", "[Generic settings]\nsrc=" + std::string(4092, 'x') + "\n"},
    };
    for (const auto& c : cases) {
        read(c.bytes);
        EXPECT_FALSE(read_ok) << c.what;
    }
    tk_profile profile;
    EXPECT_FALSE(profile.read_file(wide(folder.path("missing.mrv"))));
    EXPECT_FALSE(profile.read_file(wide(folder.path(""))));
}

TEST_F(tk_profile_test, lines_of_4095_bytes_are_read_whole) {
    const std::string value(4091, 'v');
    const tk_profile profile = read("[Generic settings]\r\nsrc=" + value + "\r\nmode=1\r\n");
    ASSERT_TRUE(read_ok);
    EXPECT_EQ(profile.get_value(u"Generic settings", u"src"), wide(value));
    EXPECT_EQ(profile.get_value(u"Generic settings", u"mode"), u"1");
}

TEST_F(tk_profile_test, a_line_break_inside_a_value_splits_it) {
    tk_profile profile;
    profile.set_value(u"Available Queries", u"Q", u"SELECT *\nFROM T");
    const std::string file = folder.path("q.mrv");
    ASSERT_TRUE(profile.write_file(wide(file)));
    tk_profile back;
    ASSERT_TRUE(back.read_file(wide(file)));
    EXPECT_EQ(back.get_value(u"Available Queries", u"Q"), u"SELECT *");
    EXPECT_EQ(back.find_section(u"Available Queries")->count(u"FROM T"), 1u);
}

TEST_F(tk_profile_test, a_file_that_cannot_be_created_is_not_written) {
    const tk_profile profile;
    EXPECT_FALSE(profile.write_file(wide(folder.path("missing/p.mrv"))));
}

}  // namespace
