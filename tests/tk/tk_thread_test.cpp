#include "tk/tk_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "tk/tk_exception.h"

namespace {

// Runs until released by the test (or stopped), counting its runs.
class gated_runnable : public tk_runnable {
  public:
    void run() override {
        ++runs;
        while (!open.load() && !stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::atomic<bool> open{false};
    std::atomic<int> runs{0};
};

class borrowing_thread : public tk_thread {
  public:
    explicit borrowing_thread(tk_runnable& runnable) : tk_thread(false), runnable_(runnable) {}

  protected:
    tk_runnable* create_runnable() override { return &runnable_; }

  private:
    tk_runnable& runnable_;
};

// Owns a fresh runnable per start; counts the destroyed ones.
class owning_thread : public tk_thread {
  public:
    owning_thread() : tk_thread(true) {}
    static inline std::atomic<int> destroyed{0};

  protected:
    tk_runnable* create_runnable() override {
        struct counted : tk_runnable {
            ~counted() override { ++destroyed; }
            bool is_done() override { return true; }
        };
        return new counted;
    }
};

void wait_until_ended(const tk_thread& thread) {
    while (thread.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(tk_thread_test, a_thread_that_ended_can_be_started_again) {
    gated_runnable runnable;
    borrowing_thread thread(runnable);
    runnable.open = true;
    thread.start();
    wait_until_ended(thread);
    thread.start();
    wait_until_ended(thread);
    EXPECT_EQ(runnable.runs, 2);
}

TEST(tk_thread_test, starting_while_running_is_an_internal_error) {
    gated_runnable runnable;
    borrowing_thread thread(runnable);
    thread.start();
    EXPECT_TRUE(thread.is_running());
    EXPECT_THROW(thread.start(), tk_mail_assertion);
    EXPECT_THROW(thread.release(), tk_mail_assertion);
    runnable.open = true;
    wait_until_ended(thread);
    EXPECT_NO_THROW(thread.release());
    EXPECT_EQ(runnable.runs, 1);
}

TEST(tk_thread_test, stop_asks_the_runnable_to_stop_and_waits) {
    gated_runnable runnable;
    borrowing_thread thread(runnable);
    thread.start();
    thread.stop();
    EXPECT_FALSE(thread.is_running());
    EXPECT_THROW(thread.stop(), tk_mail_assertion) << "nothing runs any more";
}

TEST(tk_thread_test, the_destructor_stops_a_running_thread) {
    gated_runnable runnable;
    {
        borrowing_thread thread(runnable);
        thread.start();
    }
    EXPECT_TRUE(runnable.stop_requested());
}

TEST(tk_thread_test, an_owned_runnable_is_deleted_on_release) {
    owning_thread::destroyed = 0;
    {
        owning_thread thread;
        thread.start();
        wait_until_ended(thread);
        thread.start();
        wait_until_ended(thread);
        EXPECT_EQ(owning_thread::destroyed, 1);
    }
    EXPECT_EQ(owning_thread::destroyed, 2);
}

TEST(tk_runnable_test, the_default_run_idles_until_done_then_finishes) {
    struct counting : tk_runnable {
        bool is_done() override { return idles == 3; }
        void idle() override { ++idles; }
        void finish() override { finished = true; }
        int idles = 0;
        bool finished = false;
    } runnable;
    runnable.run();
    EXPECT_EQ(runnable.idles, 3);
    EXPECT_TRUE(runnable.finished);
}

}  // namespace
