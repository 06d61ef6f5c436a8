#include "Runtime/PeriodicTimer.hpp"

namespace wraithly {

Instant PeriodicTimer::nextDue(Instant previousDue, Instant now, Duration interval) {
    const Instant due = previousDue + interval;
    if (due >= now || interval <= Duration::zero()) return due;
    // k = ceil((now - due) / interval), the due time then lies on the same grid.
    const auto behind = (now - due).count();
    const auto step = interval.count();
    const auto k = (behind + step - 1) / step;
    return previousDue + interval * k;
}

Task<void> PeriodicTimer::next() {
    const Instant now = clock_->now();
    const Instant due = lastDue_ ? nextDue(*lastDue_, now, interval_) : now + interval_;
    lastDue_ = due;
    co_await clock_->sleepUntil(due);
}

}  // namespace wraithly
