#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tk/tk_error_converter.h"
#include "tk/tk_exception.h"
#include "tk/tk_singleton.h"

// The error policy: turns a caught exception into what the user sees and decides by its
// level whether the conversion goes on. Level 0 skips the failing record or table (handle
// returns), level 1 ends the run, level 2 is an internal error that ends the program.
//
// Each front end is a flavour: it says how the three outcomes are reported and what ending
// means (the console agent ends the process; the wizard shows dialogs).
class error_handler : public tk_singleton<error_handler> {
  public:
    // `table` holds the front end's user texts for known error codes.
    error_handler(size_t count, const tk_error_entry* table);
    virtual ~error_handler() noexcept;

    // Where the current error happened: a table, or a table and a 1-based record number.
    void set_context(std::u16string_view table);
    void set_context(std::u16string_view table, std::int32_t record);
    void clear_context() noexcept { context_.clear(); }
    const std::string& context() const noexcept { return context_; }

    bool silent() const noexcept { return silent_; }
    void set_silent(bool silent) noexcept { silent_ = silent; }

    // What the user is shown for the exception: the front end's text for its code, or its
    // own message when the table has none.
    std::string user_text(const tk_exception& e) const;

    // `top_level` is true for the outermost catcher of a run or of the program.
    void handle(const tk_exception& e, bool top_level);

  protected:
    // Level 2: report and end the program; it must not return.
    [[noreturn]] virtual void on_internal_error(const tk_exception& e) = 0;
    // The composed text (context, then the user text or the message), traced, with its line
    // feeds already turned into blanks.
    virtual void on_text_composed(const std::string& /*text*/) {}
    // Level 1: report; it ends the run (by ending the process or by raising
    // tk_final_exception) or, at top level, may return.
    virtual void on_fatal_error(const std::string& text, bool top_level) = 0;
    // Level 0: report; returning skips the failing record or table.
    virtual void on_error(const std::string& text, bool top_level) = 0;

  private:
    std::string context_;
    bool silent_ = false;
    tk_error_converter error_texts_;
};
