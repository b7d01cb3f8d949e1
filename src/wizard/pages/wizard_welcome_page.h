#pragma once

#include "wizard/pages/wizard_page.h"

// The first page: what the wizard does, and "&Load Settings" for a saved profile.
class welcome_page : public wizard_page {
    Q_OBJECT
  public:
    static constexpr int id = 103;
    static constexpr const char* profile_extension = "mrv";

    welcome_page();

    bool page_init() override;
    // Loads a profile into the settings; a file that cannot be read changes nothing.
    void load_settings(const QString& path);
    // Run after a profile was loaded.
    virtual void on_profile_loaded() {}

  private:
    void on_load_settings();
};

// The bold title font of the welcome and finish pages.
QFont wizard_title_font();
