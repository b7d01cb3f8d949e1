#pragma once

#include <QString>

#include "wizard/pages/wizard_page.h"

// The last page: whether the run met errors, the list of them (at most the shell's limit),
// and "&Save Settings" for a profile file.
class gui_finish_page : public wizard_page {
    Q_OBJECT
  public:
    static constexpr int id = 116;
    static constexpr const char* profile_extension = "mrv";

    gui_finish_page(QString success_text, QString error_text);

    bool page_init() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void on_eb_focus();
    void on_save_settings();

    bool first_focus_ = true;
    QString success_text_;
    QString error_text_;
};
