#pragma once

#include <cstdio>
#include <functional>

#include "common/common_error_handler.h"

// The console agent's flavour of the error policy: reports go to the standard output
// ("Error:" and the text), nothing is shown when silent except an internal error, and a
// fatal or internal error ends the process with exit code -1.
class console_error_handler : public error_handler {
  public:
    // `out` receives the reports (the standard output in the agent).
    console_error_handler(size_t count, const tk_error_entry* table, std::FILE* out = stdout);

    // What the front end still says before an error ends the process (the agent's summary
    // of the run); none by default.
    void set_before_exit(std::function<void()> last_words) { before_exit_ = std::move(last_words); }
    // What must happen before a report is printed (the agent wipes its live row count).
    void set_before_report(std::function<void()> hook) { before_report_ = std::move(hook); }

  protected:
    [[noreturn]] void on_internal_error(const tk_exception& e) override;
    [[noreturn]] void on_fatal_error(const std::string& text, bool top_level) override;
    void on_error(const std::string& text, bool top_level) override;

  private:
    void report(const std::string& text);
    [[noreturn]] void exit_process();

    std::FILE* out_;
    std::function<void()> before_exit_;
    std::function<void()> before_report_;
};

// The agent's user texts for DB2's native error codes.
extern const tk_error_entry agent_error_texts[2];
