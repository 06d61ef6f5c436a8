/*
 * Keeps posted jobs in a deque and timers in a map keyed by increasing id, both under one mutex.
 * runUntilIdle takes one job or one due timer at a time, always preferring jobs, and runs it with
 * the lock released so it may post or schedule more. waitForWork sleeps on the condition variable
 * until a post, a stop, the nearest timer deadline or the caller's limit. run and runUntil
 * alternate those two steps.
 */
#include "Runtime/RunLoop.hpp"

#include <algorithm>

namespace wraithly {

RunLoop::~RunLoop() {
    // Let bodies woken by cancellation finish, so no coroutine frame is left behind.
    while (auto job = takeJob()) (*job)();
}

void RunLoop::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

Scheduler::TimerID RunLoop::scheduleAt(clockid_t clock, Duration deadline, Job job) {
    std::lock_guard lock(mutex_);
    // Ids start at 1 and only grow, so map order is the order timers were set, which the tie rule
    // in takeDueTimer relies on.
    const TimerID id = ++nextTimer_;
    timers_.emplace(id, Timer{clock, deadline, std::move(job)});
    return id;
}

void RunLoop::cancelTimer(TimerID id) {
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

std::optional<Scheduler::Job> RunLoop::takeJob() {
    std::lock_guard lock(mutex_);
    if (jobs_.empty()) return std::nullopt;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
}

std::optional<Scheduler::Job> RunLoop::takeDueTimer() {
    std::lock_guard lock(mutex_);
    // The earliest due timer first; timers set earlier win ties.
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.deadline > readClock(it->second.clock)) continue;
        if (due == timers_.end() || it->second.deadline < due->second.deadline) due = it;
    }
    if (due == timers_.end()) return std::nullopt;
    Job job = std::move(due->second.job);
    timers_.erase(due);
    return job;
}

std::size_t RunLoop::runUntilIdle() {
    std::size_t count = 0;
    for (;;) {
        if (auto job = takeJob()) {
            (*job)();
        } else if (auto timer = takeDueTimer()) {
            (*timer)();
        } else {
            return count;
        }
        ++count;
    }
}

void RunLoop::waitForWork(std::optional<Duration> limit) {
    std::unique_lock lock(mutex_);
    if (!jobs_.empty() || stopped_) return;
    std::optional<Duration> wait = limit;
    for (const auto& [id, timer] : timers_) {
        const Duration remaining = timer.deadline - readClock(timer.clock);
        // An overdue timer gives a negative remainder, which skips the wait below.
        wait = wait ? std::min(*wait, remaining) : remaining;
    }
    if (!wait) {
        wake_.wait(lock, [this] { return !jobs_.empty() || stopped_; });
    } else if (*wait > Duration::zero()) {
        wake_.wait_for(lock, *wait, [this] { return !jobs_.empty() || stopped_; });
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, Duration timeout) {
    const Duration end = readClock(CLOCK_MONOTONIC) + timeout;
    for (;;) {
        runUntilIdle();
        if (done()) return true;
        const Duration left = end - readClock(CLOCK_MONOTONIC);
        if (left <= Duration::zero()) return false;
        waitForWork(left);
    }
}

void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        // A stop made before run is cleared here, so only one made during this run ends it.
        stopped_ = false;
    }
    for (;;) {
        runUntilIdle();
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
        }
        waitForWork(std::nullopt);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_one();
}

}  // namespace wraithly
