#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "db2/rows/db2_cache.h"

// Sends the filled blocks of a db2_cache on a thread of its own, in the order they were
// handed over, while the caller reads and converts the next rows into another block.
//
// The thread only executes: what a block's execution found (refused rows, a failure of
// the statement) goes back to the caller, which reports it on its own thread, in order.
// A block whose rows were refused holds the thread until the caller has collected it, so
// that the error policy decides about those rows before any later row is sent; a failed
// block ends the sending for good (later blocks are not executed).
class db2_batch_writer {
  public:
    struct result {
        std::size_t bank = 0;
        std::vector<db2_refused_row> refused;
        // A failure of the execution itself (the statement, the connection); null when the
        // block was sent.
        std::exception_ptr failure;
        // False for a block left unsent because an earlier one failed.
        bool sent = true;
    };

    explicit db2_batch_writer(db2_cache& cache);
    // Drops the blocks not yet started and waits for the one being sent.
    ~db2_batch_writer();

    db2_batch_writer(const db2_batch_writer&) = delete;
    db2_batch_writer& operator=(const db2_batch_writer&) = delete;

    // Hands over the first `count` rows of a block. The thread starts with the first block.
    void submit(std::size_t bank, std::size_t count);
    // Blocks handed over and not yet collected.
    std::size_t pending() const;
    // The oldest block handed over, once its execution has ended.
    result collect_oldest();
    // Waits until the oldest `count` blocks handed over have ended, or the sending stopped
    // (a failure, refused rows the caller must see first).
    void await_sent(std::size_t count);
    // Whether collect_oldest would return at once.
    bool oldest_ended() const;
    // Drops every block not collected: those not started are never sent; waits for the one
    // being sent, whose refusals only reach the trace log.
    void discard_pending();

  private:
    enum class state { waiting, running, done };
    struct entry {
        std::size_t bank;
        std::size_t count;
        state status = state::waiting;
        result outcome;
    };

    void run();
    // Whether a finished block waits for the caller before the next may go.
    bool held() const;
    // Blocks at the front that have ended, or whose turn will not come (after a failure).
    std::size_t ended_prefix() const;
    bool awaited_ended() const;

    db2_cache& cache_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<entry> entries_;
    bool failed_ = false;
    bool ending_ = false;
    // Blocks the caller waits for to end (0: it does not wait): the thread wakes it only
    // then, not after every block.
    std::size_t awaited_ = 0;
    std::thread thread_;
};
