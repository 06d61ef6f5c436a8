/*
 * The reported time is the base clock minus the total paused time, frozen at the pause instant
 * while paused. A sleeper caught by a pause parks on a single-use stream in the waiter table;
 * resuming finishes every waiter, and each one recomputes what remains.
 */
#include "Clients/PausableClock.hpp"

#include <vector>

namespace wraithly {

Instant PausableClock::now() const {
    std::lock_guard lock(mutex_);
    // Example: paused at base 100 s after 10 s of earlier pauses, now stays 90 s until the resume.
    const Instant base = state_.pausedAt ? *state_.pausedAt : base_->now();
    return base - state_.pausedDuration;
}

bool PausableClock::isPaused() const {
    std::lock_guard lock(mutex_);
    return state_.pausedAt.has_value();
}

Duration PausableClock::pausedDuration() const {
    std::lock_guard lock(mutex_);
    return state_.pausedDuration;
}

std::size_t PausableClock::waiterCount() const {
    std::lock_guard lock(mutex_);
    return state_.waiters.size();
}

std::uint64_t PausableClock::lastWaiterID() const {
    std::lock_guard lock(mutex_);
    return state_.nextWaiterID;
}

Task<void> PausableClock::sleepUntil(Instant deadline, std::optional<Duration> tolerance) {
    auto self = shared_from_this();  // a running sleep keeps its clock
    for (;;) {
        co_await checkCancellation();
        bool paused;
        {
            std::lock_guard lock(mutex_);
            paused = state_.pausedAt.has_value();
        }
        if (paused) {
            co_await waitWhilePaused();
            continue;
        }
        // The remaining time is measured on this clock but slept on the base clock. A pause during
        // that base sleep is noticed only when the sleep ends; the loop then parks.
        const Duration remaining = deadline - now();
        if (remaining <= Duration::zero()) co_return;
        co_await base_->sleepUntil(base_->now() + remaining, tolerance);
    }
}

Task<void> PausableClock::waitWhilePaused() {
    auto [stream, handle] = AsyncStream<Unit>::make(StreamBuffering::unbounded);
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = ++state_.nextWaiterID;  // wraps around at the top of the range
    }
    std::weak_ptr<PausableClock> weak = weak_from_this();
    // The handler holds only a weak pointer, so a parked waiter never keeps the clock alive. It
    // drops the table entry however the stream ends, including cancellation.
    handle.setOnTermination([weak, id](StreamTermination) {
        if (auto clock = weak.lock()) clock->removeWaiter(id);
    });
    bool registered = false;
    {
        std::lock_guard lock(mutex_);
        // The pause is checked again under the lock. If a resume came after the caller's check,
        // the stream is finished at once instead of waiting for a release that has already
        // happened.
        if (state_.pausedAt) {
            state_.waiters.emplace(id, handle);
            registered = true;
        }
    }
    if (!registered) handle.finish();
    try {
        while (co_await stream.next()) {}
    } catch (const CancellationError&) {
        // The caller's cancellation test reports it.
    }
}

void PausableClock::removeWaiter(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    state_.waiters.erase(id);
}

void PausableClock::setPaused(bool paused) {
    std::vector<StreamContinuation<Unit>> released;
    {
        std::lock_guard lock(mutex_);
        if (paused) {
            if (!state_.pausedAt) state_.pausedAt = base_->now();
        } else if (state_.pausedAt) {
            // A base reading earlier than the pause instant adds nothing to the paused total.
            const Duration elapsed = base_->now() - *state_.pausedAt;
            if (elapsed >= Duration::zero()) state_.pausedDuration += elapsed;
            state_.pausedAt.reset();
            for (auto& [id, waiter] : state_.waiters) released.push_back(waiter);
            state_.waiters.clear();
        }
    }
    // Waiters are finished after the lock is released, from copies taken under it.
    for (const auto& waiter : released) waiter.finish();
}

}  // namespace wraithly
