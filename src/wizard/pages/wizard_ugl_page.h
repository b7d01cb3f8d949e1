#pragma once

#include "wizard/pages/wizard_page.h"

// Step 2: Access user-level security, a workgroup information file with a user and password.
class ugl_page : public wizard_page {
    Q_OBJECT
  public:
    static constexpr int id = 107;

    ugl_page();

    bool page_init() override;
    int on_next() override;
    int on_back() override;
    void store_settings();

  private:
    void on_browse();
};
