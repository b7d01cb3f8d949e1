#pragma once

#include <cstdint>
#include <memory>

#include "tk/tk_thread.h"
#include "wizard/pages/wizard_page.h"

class mervane_convertor;

// The bar position for a run: the share of the tables done plus the share of the rows of
// the current table, clamped to 0..100 (a row count that lags behind the rows read would
// otherwise push it past the end).
int wizard_progress_percent(std::uint32_t tables, std::uint32_t table_index, std::uint32_t records,
                            std::uint32_t record);

// The run's thread: the settings object is the runnable, not owned.
class conversion_thread : public tk_thread {
  public:
    explicit conversion_thread(mervane_convertor& settings)
        : tk_thread(false), settings_(settings) {}

  protected:
    tk_runnable* create_runnable() override;

  private:
    mervane_convertor& settings_;
};

// Step 5: starts the run on its thread when shown, shows the bar and the table being
// converted, and moves to the finish page once the run has ended. Closing the wizard
// during the run stops it between rows.
class progress_page : public wizard_page {
    Q_OBJECT
  public:
    static constexpr int id = 106;
    static constexpr int tick_milliseconds = 200;

    progress_page();
    ~progress_page() override;

    bool page_init() override;
    void on_timer(int timer_id) override;

    // Asks the run to stop and waits for it, answering nothing the run asks meanwhile.
    void stop_run();
    bool run_active() const;

  private:
    std::unique_ptr<conversion_thread> thread_;
};
