// The console flavour of the error policy.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "common/common_console_error_handler.h"
#include "support_locale_scope.h"
#include "support_trace_capture.h"
#include "tk/tk_trace_log.h"

namespace {

// A tk_exception with a code, as the DB2 and Access sides raise them.
class coded_exception : public tk_exception {
  public:
    coded_exception(std::string message, std::int32_t code, std::int32_t level)
        : tk_exception(std::move(message), code, level) {}
};

// Reports go to a temporary file read back by the test.
class common_error_handler_test : public ::testing::Test {
  protected:
    void SetUp() override { out_ = std::tmpfile(); }
    void TearDown() override { std::fclose(out_); }
    std::string printed() {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        for (int c = std::fgetc(out_); c != EOF; c = std::fgetc(out_)) {
            text += static_cast<char>(c);
        }
        return text;
    }
    std::FILE* out_ = nullptr;
};

TEST_F(common_error_handler_test, a_level_0_error_is_printed_with_its_context_and_returns) {
    // The context is narrow text in the locale's character set.
    const locale_scope utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    console_error_handler handler(std::size(agent_error_texts), agent_error_texts, out_);
    handler.set_context(u"Orders", 3);
    handler.handle(tk_exception("Value too long\nfor column", 0), false);
    handler.set_context(u"Stra\u00dfe");
    handler.handle(tk_exception("Bad table", 0), false);
    handler.clear_context();
    handler.handle(coded_exception("[db2lite] SQL30082N ...", -30082, 0), false);
    handler.handle(coded_exception("DAO's own description", 68591, 0), false);
    EXPECT_EQ(printed(),
              "Error:\nOrders, record #3: Value too long for column\n"
              "Error:\nStra\xC3\x9F"
              "e: Bad table\n"
              "Error:\nIncorrect username or password\n"
              "Error:\nDAO's own description\n");
}

TEST_F(common_error_handler_test, silent_level_0_errors_print_nothing) {
    console_error_handler handler(std::size(agent_error_texts), agent_error_texts, out_);
    handler.set_silent(true);
    handler.handle(tk_exception("quiet", 0), true);
    EXPECT_EQ(printed(), "");
}

TEST_F(common_error_handler_test, the_composed_text_is_traced_with_its_line_feeds) {
    const trace_capture trace(3);
    console_error_handler handler(std::size(agent_error_texts), agent_error_texts, out_);
    handler.set_context(u"T");
    handler.handle(tk_exception("two\nlines", 0), false);
    EXPECT_EQ(trace.text(), "Error:\nT: two\nlines\n");
}

using common_error_handler_death_test = common_error_handler_test;

TEST_F(common_error_handler_death_test, a_level_1_error_ends_the_process_with_minus_1) {
    EXPECT_EXIT(
        {
            console_error_handler handler(std::size(agent_error_texts), agent_error_texts, stderr);
            handler.handle(coded_exception("native text", -1032, 1), false);
        },
        ::testing::ExitedWithCode(255),
        "^Error:\nCannot connect to DB2 server. Check to verify that DB2 server is launched and "
        "allows connection.\n$");
    EXPECT_EXIT(
        {
            console_error_handler handler(std::size(agent_error_texts), agent_error_texts, stderr);
            handler.set_silent(true);
            handler.handle(tk_exception("fatal", 1), true);
        },
        ::testing::ExitedWithCode(255), "^$");
}

TEST_F(common_error_handler_death_test, an_internal_error_is_printed_even_when_silent) {
    EXPECT_EXIT(
        {
            console_error_handler handler(std::size(agent_error_texts), agent_error_texts, stderr);
            handler.set_silent(true);
            handler.set_context(u"Orders");
            handler.handle(tk_mail_assertion("a", 7), false);
        },
        ::testing::ExitedWithCode(255), "^Internal error: Internal error: \ncode=615c37\n$");
}

}  // namespace
