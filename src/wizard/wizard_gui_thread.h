#pragma once

#include <functional>

// Runs the work on the GUI thread and waits for it: widgets live on the GUI thread only,
// while the error policy speaks from the run's thread. On the GUI thread it runs at once.
void wizard_on_gui_thread(const std::function<void()>& work);
