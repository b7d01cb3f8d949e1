#include "tk/tk_thread.h"

#include <chrono>
#include <exception>

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::chrono::milliseconds end_wait{10};

}  // namespace

tk_thread::tk_thread(bool owns_runnable) : owns_runnable_(owns_runnable) {}

tk_thread::~tk_thread() {
    try {
        if (is_running()) {
            stop();
        } else {
            release();
        }
    } catch (...) {
        // A destructor cannot report; the thread has been joined or never existed.
    }
}

bool tk_thread::wait_end(std::chrono::milliseconds timeout) const {
    if (!signal_) {
        return true;
    }
    std::unique_lock lock(signal_->mutex);
    return signal_->ended_cv.wait_for(lock, timeout, [&] { return signal_->ended; });
}

bool tk_thread::is_running() const {
    if (!thread_.joinable() || !signal_) {
        return false;
    }
    std::lock_guard lock(signal_->mutex);
    return !signal_->ended;
}

void tk_thread::start() {
    if (thread_.joinable()) {
        if (!wait_end(end_wait)) {
            throw tk_mail_assertion("tk_threa", 92);
        }
        release();
    }
    if (runnable_ != nullptr) {
        throw tk_mail_assertion("tk_threa", 100);
    }
    runnable_ = create_runnable();
    if (runnable_ == nullptr) {
        throw tk_mail_assertion("tk_threa", 105);
    }
    runnable_->clear_stop();
    signal_ = std::make_shared<end_signal>();
    thread_ = std::thread([runnable = runnable_, signal = signal_] {
        try {
            runnable->run();
        } catch (const std::exception& e) {
            TK_TRACE(3, "ERROR:\n%s", e.what());
        } catch (...) {
            TK_TRACE(3, "ERROR:\n%s", "unknown exception in a worker thread");
        }
        {
            std::lock_guard lock(signal->mutex);
            signal->ended = true;
        }
        signal->ended_cv.notify_all();
    });
}

void tk_thread::release() {
    if (thread_.joinable()) {
        if (!wait_end(end_wait)) {
            throw tk_mail_assertion("tk_threa", 71);
        }
        thread_.join();
    }
    signal_.reset();
    if (owns_runnable_) {
        delete runnable_;
    }
    runnable_ = nullptr;
}

void tk_thread::stop() {
    if (!is_running()) {
        throw tk_mail_assertion("tk_threa", 55);
    }
    runnable_->request_stop();
    thread_.join();
    release();
}
