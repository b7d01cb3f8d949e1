#include "tk/tk_trace_log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

#include "support_temp_folder.h"
#include "tk/tk_exception.h"

namespace {

class trace_log_test : public ::testing::Test {
  protected:
    temp_folder folder_;
    const std::string path_ = folder_.write("trace.log", "old content\n");
};

TEST_F(trace_log_test, first_message_under_threshold_still_truncates) {
    tk_trace_log log(path_, false, 3, false);
    log.set_enabled(true);
    TK_TRACE(2, "not written %d", 1);
    EXPECT_EQ(read_file(path_), "");
    TK_TRACE(3, "written %d", 7);
    TK_WTRACE(3, u"wide %s and %d", u"Gr\u00f6\u00dfe \u20ac", 5);
    EXPECT_EQ(read_file(path_),
              "written 7\nwide Gr\xc3\xb6\xc3\x9f"
              "e \xe2\x82\xac and 5\n");
}

TEST_F(trace_log_test, disabled_log_leaves_the_file_alone) {
    tk_trace_log log(path_, false, 1, false);
    TK_TRACE(3, "nothing");
    EXPECT_EQ(read_file(path_), "old content\n");
}

TEST_F(trace_log_test, arguments_are_not_evaluated_under_the_threshold) {
    tk_trace_log log(path_, true, 3, false);
    int evaluated = 0;
    auto costly = [&] {
        ++evaluated;
        return "x";
    };
    TK_TRACE(1, "%s", costly());
    EXPECT_EQ(evaluated, 0);
    TK_TRACE(3, "%s", costly());
    EXPECT_EQ(evaluated, 1);
}

TEST_F(trace_log_test, time_stamps_use_two_digits) {
    tk_trace_log log(path_, true, 1, true);
    TK_TRACE(1, "stamped");
    EXPECT_TRUE(std::regex_match(read_file(path_), std::regex("\\d\\d:\\d\\d:\\d\\d stamped\n")));
}

TEST_F(trace_log_test, wide_message_too_long_in_utf8_writes_only_the_line_feed) {
    tk_trace_log log(path_, true, 1, false);
    const std::u16string euros(5000, u'\u20ac');  // 15000 bytes in UTF-8
    TK_WTRACE(1, u"%s", euros.c_str());
    const std::u16string long_ascii(20000, u'a');  // cut at 10240 units
    TK_WTRACE(1, u"%s", long_ascii.c_str());
    EXPECT_EQ(read_file(path_), "\n" + std::string(10240, 'a') + "\n");
}

TEST_F(trace_log_test, unwritable_file_is_skipped_silently) {
    tk_trace_log log("/nonexistent-folder/x.log", true, 1, false);
    EXPECT_NO_THROW(TK_TRACE(3, "lost"));
}

TEST_F(trace_log_test, a_symbolic_link_is_not_written_through) {
    const std::string link = folder_.path("link.log");
    ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
    tk_trace_log log(link, false, 1, false);
    log.set_enabled(true);
    EXPECT_THROW(log.open_now(), tk_exception);
    EXPECT_EQ(log.failure(), "Cannot open the trace log '" + link + "': it is a symbolic link.");
    TK_TRACE(3, "not written");
    EXPECT_EQ(read_file(path_), "old content\n");
}

TEST_F(trace_log_test, a_device_is_neither_emptied_nor_written) {
    tk_trace_log log("/dev/null", false, 1, false);
    log.set_enabled(true);
    EXPECT_THROW(log.open_now(), tk_exception);
    EXPECT_EQ(log.failure(), "Cannot open the trace log '/dev/null': it is not a regular file.");
}

TEST_F(trace_log_test, a_new_file_is_0600_whatever_the_umask_and_an_old_one_becomes_so) {
    const mode_t previous = umask(0);
    const std::string fresh = folder_.path("fresh.log");
    {
        tk_trace_log log(fresh, true, 1, false);
        TK_TRACE(3, "one");
    }
    chmod(path_.c_str(), 0644);
    {
        tk_trace_log log(path_, true, 1, false);
        TK_TRACE(3, "two");
    }
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file(path_), "two\n");
}

TEST_F(trace_log_test, the_file_is_opened_once_and_a_renamed_file_keeps_receiving) {
    tk_trace_log log(path_, true, 1, false);
    TK_TRACE(3, "first");
    const std::string moved = folder_.path("moved.log");
    ASSERT_EQ(rename(path_.c_str(), moved.c_str()), 0);
    TK_TRACE(3, "second");
    EXPECT_EQ(read_file(moved), "first\nsecond\n");
}

TEST(trace_log_singleton, second_instance_is_an_internal_error) {
    tk_trace_log first("", false, 3, false);
    EXPECT_THROW(tk_trace_log("", false, 3, false), tk_mail_assertion);
    EXPECT_EQ(tk_trace_log::instance(), &first);
}

TEST(trace_log_singleton, lookup_without_instance_is_an_internal_error) {
    EXPECT_FALSE(tk_trace_log::exists());
    try {
        tk_trace_log::instance();
        FAIL();
    } catch (const tk_mail_assertion& e) {
        EXPECT_EQ(e.level(), 2);
        EXPECT_EQ(e.message(), "Internal error: \ncode=" +
                                   tk_mail_assertion::location_code("..\\TK/tk_singl", 59));
    }
}

}  // namespace
