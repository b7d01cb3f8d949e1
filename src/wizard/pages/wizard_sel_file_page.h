#pragma once

#include "wizard/pages/wizard_page.h"

class QButtonGroup;

// Step 3: the source database and its password, the DB2 schema, the options and the mode.
// Next opens and closes the source once before the user may go on.
class sel_file_page : public wizard_page {
    Q_OBJECT
  public:
    static constexpr int id = 105;

    sel_file_page();

    bool page_init() override;
    int on_next() override;
    int on_back() override;
    void store_file_info();

  private:
    void on_use_pwd();
    void on_browse();

    QButtonGroup* modes_;
};
