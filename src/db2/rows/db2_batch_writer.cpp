#include "db2/rows/db2_batch_writer.h"

#include <algorithm>

#include "tk/text/tk_code_page.h"
#include "tk/tk_trace_log.h"

db2_batch_writer::db2_batch_writer(db2_cache& cache) : cache_(cache) {}

db2_batch_writer::~db2_batch_writer() {
    discard_pending();
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void db2_batch_writer::submit(std::size_t bank, std::size_t count) {
    {
        const std::lock_guard lock(mutex_);
        entries_.push_back(entry{bank, count, state::waiting, result{}});
        entries_.back().outcome.bank = bank;
    }
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

std::size_t db2_batch_writer::pending() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

bool db2_batch_writer::held() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const entry& e) {
        return e.status == state::done && (!e.outcome.refused.empty() || e.outcome.failure);
    });
}

std::size_t db2_batch_writer::ended_prefix() const {
    std::size_t ended = 0;
    for (const entry& e : entries_) {
        if (e.status != state::done && !(failed_ && e.status == state::waiting)) {
            break;
        }
        ++ended;
    }
    return ended;
}

bool db2_batch_writer::awaited_ended() const {
    return entries_.empty() || ended_prefix() >= std::min(awaited_, entries_.size()) || held();
}

void db2_batch_writer::await_sent(std::size_t count) {
    std::unique_lock lock(mutex_);
    awaited_ = std::max<std::size_t>(count, 1);
    changed_.wait(lock, [this] { return awaited_ended(); });
    awaited_ = 0;
}

bool db2_batch_writer::oldest_ended() const {
    const std::lock_guard lock(mutex_);
    return ended_prefix() > 0;
}

db2_batch_writer::result db2_batch_writer::collect_oldest() {
    std::unique_lock lock(mutex_);
    awaited_ = 1;
    changed_.wait(lock, [this] { return entries_.empty() || ended_prefix() > 0; });
    awaited_ = 0;
    if (entries_.empty()) {
        return result{};
    }
    entry oldest = std::move(entries_.front());
    entries_.pop_front();
    if (oldest.status == state::waiting) {
        oldest.outcome.sent = false;
    }
    lock.unlock();
    // The thread may have been held by this block.
    changed_.notify_all();
    return std::move(oldest.outcome);
}

void db2_batch_writer::discard_pending() {
    std::unique_lock lock(mutex_);
    std::erase_if(entries_, [](const entry& e) { return e.status == state::waiting; });
    awaited_ = entries_.size();
    changed_.wait(lock, [this] {
        return std::none_of(entries_.begin(), entries_.end(),
                            [](const entry& e) { return e.status == state::running; });
    });
    awaited_ = 0;
    for (const entry& e : entries_) {
        for (const db2_refused_row& row : e.outcome.refused) {
            TK_TRACE(3, "Record %d was refused after the copy had ended: %s",
                     static_cast<int>(row.record_number), row.error.what());
        }
    }
    entries_.clear();
}

void db2_batch_writer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            if (ending_) {
                return true;
            }
            if (failed_ || held()) {
                return false;
            }
            return std::any_of(entries_.begin(), entries_.end(),
                               [](const entry& e) { return e.status == state::waiting; });
        });
        if (ending_) {
            return;
        }
        const auto next = std::find_if(entries_.begin(), entries_.end(),
                                       [](const entry& e) { return e.status == state::waiting; });
        next->status = state::running;
        const std::size_t bank = next->bank;
        const std::size_t count = next->count;
        lock.unlock();
        result outcome;
        outcome.bank = bank;
        try {
            cache_.execute_batch(count, outcome.refused, bank);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        lock.lock();
        // Entries before this one may have been collected meanwhile, never this one.
        const auto ran = std::find_if(entries_.begin(), entries_.end(),
                                      [](const entry& e) { return e.status == state::running; });
        if (outcome.failure) {
            failed_ = true;
        }
        ran->outcome = std::move(outcome);
        ran->status = state::done;
        if (awaited_ != 0 && awaited_ended()) {
            changed_.notify_all();
        }
    }
}
