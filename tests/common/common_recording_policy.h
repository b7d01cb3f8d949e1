#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <iterator>

#include "common/common_console_error_handler.h"
#include "common/common_error_handler.h"

// An error policy that keeps what it was handed instead of printing it, and that can end
// the run as the wizard's Abort does.
class recording_error_handler : public error_handler {
  public:
    struct report {
        std::string text;
        std::int32_t level;
        bool top_level;
    };

    recording_error_handler() : error_handler(std::size(agent_error_texts), agent_error_texts) {}

    std::vector<report> reports;
    // Level-0 errors end the run (tk_final_exception) instead of skipping.
    bool abort_on_error = false;

  protected:
    [[noreturn]] void on_internal_error(const tk_exception& e) override {
        throw std::logic_error(std::string("internal error: ") + e.what());
    }
    void on_fatal_error(const std::string& text, bool top_level) override {
        reports.push_back({text, 1, top_level});
        throw tk_final_exception();
    }
    void on_error(const std::string& text, bool top_level) override {
        reports.push_back({text, 0, top_level});
        if (abort_on_error) {
            throw tk_final_exception();
        }
    }
};
