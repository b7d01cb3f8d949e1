#pragma once

#include "common/common_error_handler.h"

// The wizard's flavour of the error policy. Level 2 shows the internal-error dialog and ends
// the process with -1; level 1 shows an error box and ends the run; level 0 shows the
// continue dialog, whose Abort ends the run and whose check box silences the later ones.
// Every composed text (up to the shell's limit) is kept for the finish page, silent or not.
// The dialogs run on the GUI thread while the run's thread waits for the answer.
class wizard_error_handler : public error_handler {
  public:
    wizard_error_handler();

    // The wizard's text for the exception's code, or its own message.
    static std::string user_text(const tk_exception& e);

  protected:
    [[noreturn]] void on_internal_error(const tk_exception& e) override;
    void on_text_composed(const std::string& text) override;
    void on_fatal_error(const std::string& text, bool top_level) override;
    void on_error(const std::string& text, bool top_level) override;
};

// The wizard's user texts for the Access side's error codes.
extern const tk_error_entry wizard_error_texts[7];
