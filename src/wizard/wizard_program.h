#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class db2_settings_page2;
class gui_finish_page;
class mervane_convertor;
class progress_page;
class sel_file_page;
class sel_tables_page;
class ugl_page;
class welcome_page;
class wizard_secret_store;
class wizard_shell;
struct tk_reg_root;

// The wizard as the program runs it, between the error policy (made first, by the entry)
// and the end: the settings object with the wizard's defaults and the record of the last
// settings, a profile named on the command line, the shell with its seven pages. Ending it
// stops a run that still goes, closes the sheet and writes the record back.
class wizard_program {
  public:
    struct options {
        // Where the record of the last settings is; null keeps none.
        const tk_reg_root* settings_root = nullptr;
        wizard_secret_store* secrets = nullptr;
        // The command line after the program's name.
        QStringList arguments;
        // Empty: the executable's path with the extension ".html".
        QString help_file;
    };

    explicit wizard_program(const options& options);
    ~wizard_program();

    wizard_program(const wizard_program&) = delete;
    wizard_program& operator=(const wizard_program&) = delete;

    // Shows the sheet modally and returns when it closes.
    int exec();

    mervane_convertor& settings() { return *settings_; }
    wizard_shell& shell() { return *shell_; }
    welcome_page& welcome() { return *welcome_; }
    db2_settings_page2& db2_page() { return *db2_page_; }
    ugl_page& security() { return *security_; }
    sel_file_page& source() { return *source_; }
    sel_tables_page& tables() { return *tables_; }
    progress_page& progress() { return *progress_; }
    gui_finish_page& finish() { return *finish_; }

    static QString title();

  private:
    options options_;
    std::unique_ptr<mervane_convertor> settings_;
    std::unique_ptr<wizard_shell> shell_;
    welcome_page* welcome_ = nullptr;
    db2_settings_page2* db2_page_ = nullptr;
    ugl_page* security_ = nullptr;
    sel_file_page* source_ = nullptr;
    sel_tables_page* tables_ = nullptr;
    progress_page* progress_ = nullptr;
    gui_finish_page* finish_ = nullptr;
};

// Whether the Qt libraries the program runs with are at least those it was built for. When
// not, the error is shown and false returned; the entry then ends with -1.
bool wizard_check_qt_version(const char* runtime_version);
