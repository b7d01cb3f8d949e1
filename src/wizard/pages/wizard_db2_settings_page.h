#pragma once

#include "wizard/pages/wizard_page.h"

// Step 1: the DB2 database, user and password; Next connects before the user may go on.
class db2_settings_page2 : public wizard_page {
    Q_OBJECT
  public:
    static constexpr int id = 130;

    db2_settings_page2();

    bool page_init() override;
    int on_next() override;
    int on_back() override;
    void store_settings();
};
