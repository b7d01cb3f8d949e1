#include "tk/tk_runnable.h"

#include <chrono>
#include <thread>

void tk_runnable::run() {
    while (!is_done() && !stop_requested()) {
        idle();
    }
    finish();
}

void tk_runnable::idle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
