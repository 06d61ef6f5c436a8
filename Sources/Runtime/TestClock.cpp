/*
 * Drives sleeping tasks by a virtual now_ instead of a real clock. Sleepers wait in an ordered map
 * keyed by deadline and then by sleep order. advanceTo wakes them earliest first and drains the
 * loop after each, so a woken task can sleep again before the next sleeper is considered.
 */
#include "Runtime/TestClock.hpp"

namespace wraithly {

Task<void> TestClock::sleepUntil(Instant deadline, std::optional<Duration>) {
    co_await checkCancellation();
    // A deadline not after now_ returns without suspending.
    if (deadline <= now_) co_return;
    co_await Suspension([this, deadline](Suspension::Waker wake) -> std::function<void()> {
        const Key key{deadline, nextOrder_++};
        sleepers_.emplace(key, std::move(wake));
        return [this, key] { sleepers_.erase(key); };
    });
}

void TestClock::advanceTo(Instant target) {
    loop_->runUntilIdle();
    while (!sleepers_.empty() && sleepers_.begin()->first.deadline <= target) {
        auto node = sleepers_.extract(sleepers_.begin());
        if (node.key().deadline > now_) now_ = node.key().deadline;
        node.mapped()();
        loop_->runUntilIdle();
    }
    if (target > now_) now_ = target;
    loop_->runUntilIdle();
}

void TestClock::advance(Duration duration) { advanceTo(now_ + duration); }

void TestClock::stall(Duration duration) {
    now_ = now_ + duration;
    advanceTo(now_);
}

void TestClock::run() {
    loop_->runUntilIdle();
    while (!sleepers_.empty()) advanceTo(sleepers_.begin()->first.deadline);
}

}  // namespace wraithly
