#pragma once

#include <atomic>

// Work that a tk_thread runs. The default run repeats the idle step until the work is done
// (or a stop was requested) and then calls the finish step.
//
// Stopping is cooperative: a thread cannot be killed safely (it would leave locks held and
// files half written), so tk_thread::stop asks the runnable to stop and waits for it. A long
// run checks stop_requested() at points where it can end cleanly.
class tk_runnable {
  public:
    virtual ~tk_runnable() = default;

    virtual void run();
    virtual bool is_done() { return false; }
    virtual void idle();
    virtual void finish() {}

    void request_stop() noexcept { stop_requested_.store(true, std::memory_order_relaxed); }
    void clear_stop() noexcept { stop_requested_.store(false, std::memory_order_relaxed); }
    bool stop_requested() const noexcept { return stop_requested_.load(std::memory_order_relaxed); }

  private:
    std::atomic<bool> stop_requested_{false};
};
