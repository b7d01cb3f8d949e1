#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "tk/tk_runnable.h"

// Runs one runnable on a worker thread. Each kind of wrapper supplies its runnable through
// create_runnable and says whether the wrapper owns (and deletes) it.
class tk_thread {
  public:
    explicit tk_thread(bool owns_runnable);
    // Stops a thread that still runs (cooperatively: see tk_runnable), else releases it.
    virtual ~tk_thread();

    tk_thread(const tk_thread&) = delete;
    tk_thread& operator=(const tk_thread&) = delete;

    // Starting while the previous thread still runs is an internal error.
    void start();
    // Joins an ended thread and lets go of its runnable; a thread still running after a short
    // wait is an internal error.
    void release();
    // Asks the running runnable to stop, waits for it without limit, then releases.
    void stop();

    bool is_running() const;

  protected:
    virtual tk_runnable* create_runnable() = 0;

  private:
    // Shared with the worker so that it can report its end after the wrapper let go.
    struct end_signal {
        std::mutex mutex;
        std::condition_variable ended_cv;
        bool ended = false;
    };

    bool wait_end(std::chrono::milliseconds timeout) const;

    std::thread thread_;
    bool owns_runnable_;
    tk_runnable* runnable_ = nullptr;
    std::shared_ptr<end_signal> signal_;
};
