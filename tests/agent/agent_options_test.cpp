// The option reader in-process: which setting wins, and what the table-list file yields.
#include "agent/agent_options.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "agent_process.h"
#include "common/common_console_error_handler.h"
#include "common/common_mervane_convertor.h"
#include "support_locale_scope.h"

namespace {

class agent_options_test : public ::testing::Test {
  protected:
    bool parse(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "MRVAGENT");
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        return parse_cmd_line(static_cast<int>(arguments.size()), argv.data());
    }

    locale_scope locale_{"C.UTF-8"};
    console_error_handler errors{std::size(agent_error_texts), agent_error_texts};
    mervane_convertor converter;
    temp_folder folder;
};

const std::string full_profile =
    "[Generic settings]\r\nsrc=/data/profile.mdb\r\ndest=PROFDB\r\nmode=2\r\n"
    "[DB2 settings]\r\nuser=profuser\r\npassword=profpass\r\nschema=ProfSchema\r\n";

// The first row whose prefix begins an argument wins, so a row after another that begins
// it could never be read ("--verify_only" after "--verify" would be "--verify").
TEST(agent_option_table, no_option_hides_a_later_one) {
    const std::size_t rows = std::size(agent_options) - 1;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string earlier = agent_options[i].prefix;
        for (std::size_t j = i + 1; j < rows; ++j) {
            EXPECT_NE(std::string(agent_options[j].prefix).rfind(earlier, 0), 0u)
                << earlier << " hides " << agent_options[j].prefix;
        }
    }
    EXPECT_STREQ(agent_options[rows].prefix, "");
}

TEST_F(agent_options_test, without_a_profile_the_collected_options_are_applied) {
    ASSERT_TRUE(parse({"--user=db2inst1", "--pswd=first", "--pswd=second", "--schema=sales",
                       "--accp=dbpass", "--sysdb= /wg/system.mdw ", "--uglu= admin ", "--uglp=ugl",
                       "--dest=SAMPLE", "--src=/data/north.mdb", "--mode=1", "--uppercase",
                       "--skip_idx", "--tab_def"}));
    EXPECT_EQ(converter.destination(), u"SAMPLE");
    EXPECT_EQ(converter.source(), u"/data/north.mdb");
    EXPECT_EQ(converter.db2().user(), u"db2inst1");
    EXPECT_EQ(converter.db2().password(), u"second");
    EXPECT_EQ(converter.db2().schema(), u"SALES");
    EXPECT_EQ(converter.acc().db_password(), u"dbpass");
    EXPECT_EQ(converter.acc().ugl_file(), u"/wg/system.mdw");
    EXPECT_EQ(converter.acc().ugl_user(), u"admin");
    EXPECT_EQ(converter.acc().ugl_password(), u"ugl");
    EXPECT_EQ(converter.mode(), 1);
    EXPECT_TRUE(converter.uppercase());
    EXPECT_TRUE(converter.skip_indexes());
    EXPECT_TRUE(converter.definitions_only());
    EXPECT_FALSE(converter.silent());
}

TEST_F(agent_options_test, a_loaded_profile_wins_over_the_db2_options_it_holds) {
    const std::string profile = folder.write("p.mrv", full_profile);
    ASSERT_TRUE(parse({"--user=u", "--pswd=p", "--schema=s", "--profile=" + profile}));
    EXPECT_EQ(converter.db2().user(), u"profuser");
    EXPECT_EQ(converter.db2().password(), u"profpass");
    EXPECT_EQ(converter.db2().schema(), u"PROFSCHEMA");
    EXPECT_EQ(converter.mode(), 2);
}

// A profile holds no Access password and no workgroup settings: a password-protected
// database or a secured one can be converted with a profile only so.
TEST_F(agent_options_test, access_security_options_count_with_a_profile_too) {
    const std::string profile = folder.write("p.mrv", full_profile);
    ASSERT_TRUE(parse(
        {"--accp=a;b}c", "--sysdb=/wg/s.mdw", "--uglu=x", "--uglp=y", "--profile=" + profile}));
    EXPECT_EQ(converter.acc().db_password(), u"a;b}c");
    EXPECT_EQ(converter.acc().ugl_file(), u"/wg/s.mdw");
    EXPECT_EQ(converter.acc().ugl_user(), u"x");
    EXPECT_EQ(converter.acc().ugl_password(), u"y");
    EXPECT_EQ(converter.db2().user(), u"profuser");
}

TEST_F(agent_options_test, passwords_come_from_the_environment_and_leave_it) {
    ::setenv("MRV_DB2_PASSWORD", "db2;secret", 1);
    ::setenv("MRV_ACCESS_PASSWORD", "acc}pass", 1);
    ::setenv("MRV_WORKGROUP_PASSWORD", "wg pass", 1);
    ASSERT_TRUE(parse({"--dest=DB", "--src=a.mdb", "--schema=s", "--user=u", "--uglu=w"}));
    EXPECT_EQ(converter.db2().password(), u"db2;secret");
    EXPECT_EQ(converter.acc().db_password(), u"acc}pass");
    EXPECT_EQ(converter.acc().ugl_password(), u"wg pass");
    // A program the agent starts does not inherit them.
    EXPECT_EQ(std::getenv("MRV_DB2_PASSWORD"), nullptr);
    EXPECT_EQ(std::getenv("MRV_ACCESS_PASSWORD"), nullptr);
    EXPECT_EQ(std::getenv("MRV_WORKGROUP_PASSWORD"), nullptr);
}

TEST_F(agent_options_test, an_option_with_a_value_wins_over_the_environment) {
    ::setenv("MRV_DB2_PASSWORD", "from-environment", 1);
    ASSERT_TRUE(parse({"--dest=DB", "--src=a.mdb", "--schema=s", "--pswd=from-option"}));
    EXPECT_EQ(converter.db2().password(), u"from-option");
    ::unsetenv("MRV_DB2_PASSWORD");
}

TEST_F(agent_options_test, password_values_are_blanked_in_the_arguments) {
    std::vector<std::string> arguments = {"MRVAGENT",   "--dest=DB", "--src=a.mdb", "--schema=s",
                                          "--pswd=abc", "--accp=de", "--uglp=f",    "--user=keep"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    ASSERT_TRUE(parse_cmd_line(static_cast<int>(arguments.size()), argv.data()));
    EXPECT_STREQ(argv[4], "--pswd=***");
    EXPECT_STREQ(argv[5], "--accp=**");
    EXPECT_STREQ(argv[6], "--uglp=*");
    EXPECT_STREQ(argv[7], "--user=keep");
    EXPECT_EQ(converter.db2().password(), u"abc");
}

TEST_F(agent_options_test, options_applied_at_once_follow_their_order_around_the_profile) {
    const std::string profile = folder.write("p.mrv", full_profile);
    ASSERT_TRUE(
        parse({"--src=/data/before.mdb", "--dest=BEFORE", "--mode=3", "--profile=" + profile}));
    EXPECT_EQ(converter.source(), u"/data/profile.mdb");
    EXPECT_EQ(converter.destination(), u"PROFDB");
    EXPECT_EQ(converter.mode(), 2);

    converter.set_mode(0);
    ASSERT_TRUE(
        parse({"--profile=" + profile, "--src=/data/after.mdb", "--dest=AFTER", "--mode=3"}));
    EXPECT_EQ(converter.source(), u"/data/after.mdb");
    EXPECT_EQ(converter.destination(), u"AFTER");
    EXPECT_EQ(converter.mode(), 3);
}

TEST_F(agent_options_test, a_profile_without_a_source_keeps_the_source_option) {
    const std::string profile = folder.write("p.mrv", "[Generic settings]\ndest=PROFDB\n");
    ASSERT_TRUE(parse({"--src=/data/mine.mdb", "--profile=" + profile}));
    EXPECT_EQ(converter.source(), u"/data/mine.mdb");
}

// A profile that cannot be read ends the run, even after one that could: the run must not
// go on with settings the user did not mean.
TEST_F(agent_options_test, a_later_profile_that_cannot_be_read_ends_the_run) {
    const std::string profile = folder.write("p.mrv", full_profile);
    EXPECT_EXIT(parse({"--profile=" + profile, "--profile=" + folder.path("missing.mrv"),
                       "--schema=mine", "--user=me"}),
                ::testing::ExitedWithCode(255), "missing.mrv' cannot be loaded: does not exist");
}

TEST_F(agent_options_test, silent_quiets_the_error_policy_too) {
    ASSERT_TRUE(parse({"--dest=D", "--src=s.mdb", "--schema=S", "--silent"}));
    EXPECT_TRUE(converter.silent());
    EXPECT_TRUE(errors.silent());
}

TEST_F(agent_options_test, unrecognised_arguments_ask_for_the_usage) {
    EXPECT_FALSE(parse({"--dest=D", "--src=s.mdb", "--schema=S", "extra"}));
}

TEST_F(agent_options_test, the_table_list_file_keeps_names_as_written) {
    const std::string tables = folder.write("t.txt",
                                            "\xEF\xBB\xBF"
                                            "Orders\r\n\r\n\n  Order Lines  \r\nStra\xC3\x9F"
                                            "e\nOrders\nlast");
    ASSERT_TRUE(parse({"--dest=D", "--src=s.mdb", "--schema=S", "--tab_file=" + tables}));
    EXPECT_EQ(converter.selected_tables(),
              (udb_converter::name_list{u"Orders", u"  Order Lines  ", u"Stra\u00dfe", u"Orders",
                                        u"last"}));
}

TEST_F(agent_options_test, a_bom_only_counts_on_the_first_name) {
    const std::string tables = folder.write("t.txt", "\n\xEF\xBB\xBF\nOrders\n\xEF\xBB\xBFLater\n");
    ASSERT_TRUE(parse({"--dest=D", "--src=s.mdb", "--schema=S", "--tab_file=" + tables}));
    EXPECT_EQ(converter.selected_tables(), (udb_converter::name_list{u"Orders", u"\uFEFFLater"}));
}

TEST_F(agent_options_test, without_a_bom_names_are_in_the_locales_character_set) {
    const std::string tables = folder.write("t.txt",
                                            "Stra\xC3\x9F"
                                            "e\n");
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(parse({"--dest=D", "--src=s.mdb", "--schema=S", "--tab_file=" + tables}));
    ASSERT_EQ(converter.selected_tables().size(), 1u);
    EXPECT_NE(converter.selected_tables()[0], u"Stra\u00dfe") << "ASCII does not read UTF-8";
    EXPECT_EQ(converter.selected_tables()[0].substr(0, 4), u"Stra");
}

TEST_F(agent_options_test, a_later_table_list_file_replaces_the_earlier_one) {
    const std::string first = folder.write("1.txt", "A\nB\n");
    const std::string second = folder.write("2.txt", "C\n");
    ASSERT_TRUE(parse(
        {"--dest=D", "--src=s.mdb", "--schema=S", "--tab_file=" + first, "--tab_file=" + second}));
    EXPECT_EQ(converter.selected_tables(), (udb_converter::name_list{u"C"}));
}

TEST_F(agent_options_test, a_name_of_254_bytes_is_read_whole) {
    const std::string name(254, 'n');
    const std::string tables = folder.write("t.txt", name + "\r\n");
    ASSERT_TRUE(parse({"--dest=D", "--src=s.mdb", "--schema=S", "--tab_file=" + tables}));
    EXPECT_EQ(converter.selected_tables(), (udb_converter::name_list{std::u16string(254, u'n')}));
}

}  // namespace
