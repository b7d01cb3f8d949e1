#include "wizard/wizard_error_handler.h"

#include <cstdio>
#include <cstdlib>

#include "common/common_mervane_convertor.h"
#include "tk/tk_trace_log.h"
#include "wizard/dialogs/wizard_error_dialogs.h"
#include "wizard/wizard_gui_thread.h"
#include "wizard/wizard_shell.h"

const tk_error_entry wizard_error_texts[7] = {
    {68591,
     "Not a valid MS Access database name. Use the following characters\nto compose new database "
     "name: alphanumerics (A-Z, a-z, 0-9),\nunderscore characters (_) and spaces."},
    {68558,
     "Duplicate field values being used for an unique index were found.\nSee 'Troubleshooting' "
     "article of the product documentation\nfor solution."},
    {68565,
     "Not a valid account name or password has been specified\nin MS Access user-level security "
     "settings"},
    {68648,
     "Cannot extract relationships information. See 'Troubleshooting'\narticle of the product "
     "documentation for solution."},
    {68709,
     "Invalid workgroup information file. Return to the previous\nwizard page and verify the "
     "correct path was given."},
    {68894,
     "Invalid workgroup information file. Return to the previous\nwizard page and verify the "
     "correct path was given."},
    {68957, "Data type conversion error. Please contact " MRV_SUPPORT_EMAIL "\nfor the solution."},
};

namespace {

// A run that is being stopped (the wizard closes) asks nothing more of the user.
bool stopping() {
    return mervane_convertor::exists() && mervane_convertor::ref().stop_requested();
}

}  // namespace

wizard_error_handler::wizard_error_handler()
    : error_handler(std::size(wizard_error_texts), wizard_error_texts) {}

std::string wizard_error_handler::user_text(const tk_exception& e) {
    return error_handler::ref().user_text(e);
}

void wizard_error_handler::on_internal_error(const tk_exception& e) {
    const std::string& message = e.message();
    wizard_on_gui_thread([&] {
        dlg_error_ex dialog(QString::fromLocal8Bit(message.c_str()));
        dialog.exec();
    });
    std::fflush(nullptr);
    std::_Exit(-1);
}

void wizard_error_handler::on_text_composed(const std::string& text) {
    if (wizard_shell::exists()) {
        wizard_shell::ref().append_error(text);
    }
}

void wizard_error_handler::on_fatal_error(const std::string& text, bool top_level) {
    TK_TRACE(1, "Got 1-level error");
    if (!silent() && !stopping()) {
        TK_TRACE(1, "Step 1");
        wizard_on_gui_thread([&] { wizard_shell::error(QString::fromLocal8Bit(text.c_str())); });
    }
    TK_TRACE(1, "Step 2");
    if (!top_level) {
        throw tk_final_exception();
    }
}

void wizard_error_handler::on_error(const std::string& text, bool top_level) {
    TK_TRACE(1, "Got 0-level error");
    if (silent() || stopping()) {
        return;
    }
    int result = dlg_error_continue::result_continue;
    bool do_not_show = false;
    wizard_on_gui_thread([&] {
        dlg_error_continue dialog(QString::fromLocal8Bit(text.c_str()));
        result = dialog.exec();
        do_not_show = dialog.do_not_show();
    });
    // The box counts whichever button closed the dialog: Abort with the box ticked still
    // silences the dialogs of later runs.
    set_silent(do_not_show);
    if (result == dlg_error_continue::result_abort && !top_level) {
        throw tk_final_exception();
    }
}
