#include "tk/settings/tk_reg_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support_temp_folder.h"
#include "tk/tk_exception.h"

namespace {

const std::string key_path = "Software\\Quillmark\\Mervane";

class tk_reg_key_test : public ::testing::Test {
  protected:
    void SetUp() override { root_.folder = folder_.path("config/mervane"); }
    temp_folder folder_;
    tk_reg_root root_;
};

mode_t mode_of(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST_F(tk_reg_key_test, typed_values_survive_a_new_key) {
    {
        tk_reg_key key;
        ASSERT_EQ(key.create(&root_, key_path), 0);
        std::int32_t mode = -2;
        bool uppercase = true;
        std::u16string dest = u"SAMPLE \u00e9\nline\\two";
        std::u16string empty;
        EXPECT_TRUE(key.exchange(true, "mode", mode));
        EXPECT_TRUE(key.exchange(true, "uppercase", uppercase));
        EXPECT_TRUE(key.exchange(true, "dest", dest));
        EXPECT_TRUE(key.exchange(true, "schema", empty));
    }
    tk_reg_key key;
    ASSERT_EQ(key.create(&root_, key_path), 0);
    std::int32_t mode = 0;
    bool uppercase = false;
    std::u16string dest;
    std::u16string schema = u"KEPT";
    EXPECT_TRUE(key.exchange(false, "mode", mode));
    EXPECT_TRUE(key.exchange(false, "uppercase", uppercase));
    EXPECT_TRUE(key.exchange(false, "dest", dest));
    EXPECT_TRUE(key.exchange(false, "schema", schema));
    EXPECT_EQ(mode, -2);
    EXPECT_TRUE(uppercase);
    EXPECT_EQ(dest, u"SAMPLE \u00e9\nline\\two");
    EXPECT_EQ(schema, u"KEPT") << "an empty stored string leaves the setting";
}

TEST_F(tk_reg_key_test, a_flag_of_7_reads_true_and_is_written_back_as_1) {
    tk_reg_key key;
    ASSERT_EQ(key.create(&root_, key_path), 0);
    ASSERT_EQ(key.set_value("tab_def", 7u), 0);
    bool flag = false;
    EXPECT_TRUE(key.exchange(false, "tab_def", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(key.exchange(true, "tab_def", flag));
    std::uint32_t stored = 0;
    EXPECT_EQ(key.get_value("tab_def", stored), 0);
    EXPECT_EQ(stored, 1u);
}

TEST_F(tk_reg_key_test, missing_or_mistyped_values_leave_the_setting) {
    tk_reg_key key;
    ASSERT_EQ(key.create(&root_, key_path), 0);
    ASSERT_EQ(key.set_value("user", u"db2admin"), 0);
    std::int32_t mode = 5;
    std::u16string user = u"default";
    bool flag = true;
    EXPECT_FALSE(key.exchange(false, "mode", mode));
    EXPECT_FALSE(key.exchange(false, "user", mode)) << "a string is not a number";
    EXPECT_FALSE(key.exchange(false, "uppercase", flag));
    EXPECT_FALSE(key.exchange(false, "missing", user));
    EXPECT_EQ(mode, 5);
    EXPECT_TRUE(flag);
    EXPECT_EQ(user, u"default");

    std::uint32_t size = 0;
    EXPECT_EQ(key.get_value("user", nullptr, &size), 0);
    EXPECT_EQ(size, 18u) << "eight UTF-16 units and the terminator, in bytes";
    char16_t small[4];
    size = sizeof small;
    EXPECT_EQ(key.get_value("user", small, &size), ERANGE);
}

TEST_F(tk_reg_key_test, without_an_open_key_the_exchange_fails) {
    tk_reg_key key(key_path);
    std::int32_t mode = 3;
    std::u16string text = u"x";
    EXPECT_FALSE(key.exchange(false, "mode", mode));
    EXPECT_FALSE(key.exchange(true, "mode", mode));
    EXPECT_FALSE(key.exchange(true, "dest", text));
    EXPECT_EQ(mode, 3);
    EXPECT_THROW(key.set_value("mode", 1u), tk_mail_assertion);
    EXPECT_THROW(key.create(nullptr, key_path), tk_mail_assertion);
}

TEST_F(tk_reg_key_test, the_settings_are_private_to_the_user) {
    tk_reg_key key;
    ASSERT_EQ(key.create(&root_, key_path), 0);
    ASSERT_EQ(key.set_value("pswd", u"secret"), 0);
    EXPECT_EQ(mode_of(root_.folder), 0700u);
    EXPECT_EQ(mode_of(root_.folder + "/settings.ini"), 0600u);
}

TEST_F(tk_reg_key_test, keys_are_sections_of_one_file) {
    tk_reg_key first;
    tk_reg_key second;
    ASSERT_EQ(first.create(&root_, key_path), 0);
    ASSERT_EQ(second.create(&root_, "Software\\Other"), 0);
    ASSERT_EQ(first.set_value("mode", 1u), 0);
    ASSERT_EQ(second.set_value("mode", 2u), 0);
    std::uint32_t mode = 0;
    EXPECT_EQ(first.get_value("mode", mode), 0);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(read_file(root_.folder + "/settings.ini"),
              "[Software\\Other]\nmode=dword:2\n[Software\\Quillmark\\Mervane]\nmode=dword:1\n");
}

TEST_F(tk_reg_key_test, a_root_that_cannot_be_created_fails_cleanly) {
    tk_reg_root blocked{folder_.write("file", "x") + "/mervane"};
    tk_reg_key key;
    EXPECT_NE(key.create(&blocked, key_path), 0);
    EXPECT_FALSE(key.is_open());
}

TEST(tk_reg_current_user_test, lives_in_the_users_configuration_folder) {
    const tk_reg_root* root = tk_reg_current_user();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->folder.find("/.config/mervane"), std::string::npos);
}

}  // namespace
