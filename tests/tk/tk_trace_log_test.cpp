#include "tk/tk_trace_log.h"

#include <gtest/gtest.h>

#include <regex>

#include "support_temp_folder.h"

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
