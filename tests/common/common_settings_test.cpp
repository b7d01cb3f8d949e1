// The conversion settings and their profile files, through the settings object.
#include <gtest/gtest.h>

#include "common/common_mervane_convertor.h"
#include "support_temp_folder.h"
#include "tk/text/tk_utf.h"

namespace {

// Profile files are named in wide text.
std::u16string wide(const std::string& path) {
    return tk_utf8_to_utf16(path);
}

class common_settings_test : public ::testing::Test {
  protected:
    temp_folder folder;
    mervane_convertor converter;
};

void fill_every_profile_setting(mervane_convertor& c) {
    c.set_source(u"/data/North Wind.mdb");
    c.set_destination(u"SAMPLE");
    c.set_mode(2);
    c.set_definitions_only(true);
    c.set_skip_indexes(false);
    c.selection().emplace(u"Orders", u"");
    c.selection().emplace(u"Big orders", u"SELECT * FROM Orders WHERE Total > 100");
    c.available_queries().emplace(u"Big orders", u"SELECT * FROM Orders WHERE Total > 100");
    c.available_queries().emplace(u"Unused", u"SELECT 1");
    c.db2().set_connection(u"SAMPLE", u"db2inst1", u"s3cret=");
    c.db2().set_schema(u"sales");
    c.set_destination_format(1);
}

TEST_F(common_settings_test, every_profile_setting_survives_a_save_and_a_load) {
    fill_every_profile_setting(converter);
    converter.store_profile_file(wide(folder.path("all.mrv")));

    const std::string saved = read_file(folder.path("all.mrv"));
    EXPECT_EQ(saved,
              "[Available Queries]\r\n"
              "Big orders=SELECT * FROM Orders WHERE Total > 100\r\n"
              "Unused=SELECT 1\r\n\r\n"
              "[DB2 settings]\r\npassword=s3cret=\r\nschema=SALES\r\nuser=db2inst1\r\n\r\n"
              "[Generic settings]\r\ndest=SAMPLE\r\nmode=2\r\nonly definitions=1\r\n"
              "skip indexes=0\r\nsrc=/data/North Wind.mdb\r\n\r\n"
              "[MS Access settings]\r\ndestination format=1\r\n\r\n"
              "[Selected Tables]\r\n"
              "Big orders=SELECT * FROM Orders WHERE Total > 100\r\nOrders\r\n\r\n");
}

TEST(common_settings_round_trip, a_fresh_object_loads_what_was_saved) {
    temp_folder folder;
    {
        mervane_convertor saving;
        fill_every_profile_setting(saving);
        saving.store_profile_file(wide(folder.path("all.mrv")));
    }
    mervane_convertor loading;
    ASSERT_TRUE(loading.load_profile_file(wide(folder.path("all.mrv"))));
    EXPECT_EQ(loading.source(), u"/data/North Wind.mdb");
    EXPECT_EQ(loading.destination(), u"SAMPLE");
    EXPECT_EQ(loading.mode(), 2);
    EXPECT_TRUE(loading.definitions_only());
    EXPECT_FALSE(loading.skip_indexes());
    EXPECT_EQ(loading.selection(),
              (udb_converter::name_map{{u"Big orders", u"SELECT * FROM Orders WHERE Total > 100"},
                                       {u"Orders", u""}}));
    EXPECT_EQ(loading.selected_tables(), (udb_converter::name_list{u"Orders"}));
    EXPECT_EQ(loading.available_queries().size(), 2u);
    EXPECT_EQ(loading.available_queries().at(u"Unused"), u"SELECT 1");
    EXPECT_EQ(loading.db2().user(), u"db2inst1");
    EXPECT_EQ(loading.db2().password(), u"s3cret=");
    EXPECT_EQ(loading.db2().schema(), u"SALES");
    EXPECT_EQ(loading.destination_format(), 1);
}

TEST_F(common_settings_test, empty_db2_settings_leave_out_their_section) {
    converter.set_destination_format(-1);
    converter.store_profile_file(wide(folder.path("p.mrv")));
    const std::string saved = read_file(folder.path("p.mrv"));
    EXPECT_EQ(saved.find("[DB2 settings]"), std::string::npos);
    EXPECT_NE(saved.find("[MS Access settings]\r\ndestination format=0\r\n"), std::string::npos);
    EXPECT_NE(saved.find("[Generic settings]\r\ndest=\r\nmode=0\r\n"), std::string::npos);
}

TEST_F(common_settings_test, a_profile_adds_to_the_current_selection) {
    converter.selected_tables() = {u"Orders"};
    converter.selection().emplace(u"Q", u"SELECT 2");
    ASSERT_TRUE(converter.load_profile_file(
        wide(folder.write("p.mrv",
                          "[Selected Tables]\nOrders\nQ=SELECT 1\nZeta\n"
                          "[Available Queries]\nQ=SELECT 1\n"))));
    EXPECT_EQ(converter.selected_tables(),
              (udb_converter::name_list{u"Orders", u"Orders", u"Zeta"}));
    EXPECT_EQ(converter.selection().at(u"Q"), u"SELECT 2") << "present entries are kept";
    EXPECT_EQ(converter.selection().at(u"Zeta"), u"");
}

TEST_F(common_settings_test, generic_settings_follow_their_reading_rules) {
    const struct {
        const char* lines;
        std::int32_t mode;
        bool definitions_only;
        bool skip_indexes;
    } cases[] = {
        {"mode=2\n", 2, false, false},
        {"mode=3\n", 3, false, false},
        {"mode=\n", 0, false, false},
        {"only definitions=yes\nskip indexes=1\n", 0, true, true},
        {"only definitions=0\nskip indexes=00\n", 0, false, true},
        {"only definitions=\nskip indexes=\n", 0, false, false},
    };
    for (const auto& c : cases) {
        converter.set_mode(0);
        converter.set_definitions_only(false);
        converter.set_skip_indexes(false);
        ASSERT_TRUE(converter.load_profile_file(
            wide(folder.write("p.mrv", std::string("[Generic settings]\n") + c.lines))));
        EXPECT_EQ(converter.mode(), c.mode) << c.lines;
        EXPECT_EQ(converter.definitions_only(), c.definitions_only) << c.lines;
        EXPECT_EQ(converter.skip_indexes(), c.skip_indexes) << c.lines;
    }
    converter.set_definitions_only(true);
    ASSERT_TRUE(converter.load_profile_file(
        wide(folder.write("p.mrv", "[Generic settings]\nonly definitions=0\n"))));
    EXPECT_FALSE(converter.definitions_only());
}

// A mode the agent's --mode= refuses would append without the structure check: the profile
// is refused whole, and nothing of it is applied.
TEST_F(common_settings_test, a_mode_outside_0_to_3_refuses_the_profile) {
    for (const char* mode : {"x", "4", "9", "12", "-1", " 1"}) {
        converter.set_mode(1);
        converter.set_source(u"/data/a.mdb");
        const std::string file = folder.write(
            "p.mrv", std::string("[Generic settings]\nsrc=/data/b.mdb\nmode=") + mode + "\n");
        try {
            converter.load_profile_file(wide(file));
            ADD_FAILURE() << "mode=" << mode << " was taken";
        } catch (const tk_exception& e) {
            EXPECT_EQ(e.message(), "Invalid merge/overwrite mode") << mode;
            EXPECT_EQ(e.level(), tk_exception::level_fatal);
        }
        EXPECT_EQ(converter.mode(), 1) << mode;
        EXPECT_EQ(converter.source(), u"/data/a.mdb") << mode;
    }
}

TEST_F(common_settings_test, empty_profile_values_keep_the_settings) {
    converter.set_source(u"/data/a.mdb");
    converter.set_destination(u"DB");
    converter.db2().set_connection(u"DB", u"admin", u"pw");
    converter.db2().set_schema(u"s");
    ASSERT_TRUE(converter.load_profile_file(wide(folder.write(
        "p.mrv", "[Generic settings]\nsrc=\ndest=\n[DB2 settings]\npassword=\nschema=Mixed\n"))));
    EXPECT_EQ(converter.source(), u"/data/a.mdb");
    EXPECT_EQ(converter.destination(), u"DB");
    EXPECT_EQ(converter.db2().user(), u"admin");
    EXPECT_EQ(converter.db2().password(), u"pw");
    // Upper-cased as --schema= is: every statement names the schema so.
    EXPECT_EQ(converter.db2().schema(), u"MIXED");

    ASSERT_TRUE(converter.load_profile_file(wide(folder.write("q.mrv", "[Generic settings]\n"))));
    EXPECT_EQ(converter.db2().schema(), u"MIXED");
}

TEST_F(common_settings_test, blanks_around_names_are_lost_and_after_equals_kept) {
    converter.selection().emplace(u" Spaced ", u"");
    converter.selection().emplace(u"Q", u"  SELECT 1");
    converter.store_profile_file(wide(folder.path("p.mrv")));
    converter.selection().clear();
    ASSERT_TRUE(converter.load_profile_file(wide(folder.path("p.mrv"))));
    EXPECT_EQ(converter.selection(),
              (udb_converter::name_map{{u"Q", u"  SELECT 1"}, {u"Spaced", u""}}));
}

TEST_F(common_settings_test, an_unreadable_profile_changes_nothing) {
    converter.set_source(u"/data/a.mdb");
    EXPECT_FALSE(converter.load_profile_file(
        wide(folder.write("p.mrv", "src=/data/b.mdb\n[Generic settings]\nsrc=/data/c.mdb\n"))));
    EXPECT_FALSE(converter.load_profile_file(wide(folder.path("missing.mrv"))));
    EXPECT_EQ(converter.source(), u"/data/a.mdb");
}

TEST_F(common_settings_test, side_setters) {
    converter.db2().set_schema(u"sch\u00e9ma_1");
    EXPECT_EQ(converter.db2().schema(), u"SCH\u00e9MA_1");
    converter.db2().set_connection(u"NEWDB", u"u", u"p");
    EXPECT_EQ(converter.destination(), u"NEWDB");
    EXPECT_EQ(converter.db2().get_db_name(), u"NEWDB");
    converter.acc().store_ugl_settings(u"  /wg/system.mdw ", u" admin", u"   ");
    EXPECT_EQ(converter.acc().ugl_file(), u"/wg/system.mdw");
    EXPECT_EQ(converter.acc().ugl_user(), u"admin");
    EXPECT_EQ(converter.acc().ugl_password(), u"");
}

TEST_F(common_settings_test, a_second_settings_object_is_an_internal_error) {
    EXPECT_THROW(mervane_convertor(), tk_mail_assertion);
}

}  // namespace
