#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Clock.hpp"
#include "Runtime/RunLoop.hpp"

namespace wraithly {

// A clock that moves only when told. Sleepers wake in deadline order as time
// is advanced, and the run loop is drained after each wake-up, so everything a
// woken task does happens before time moves on.
class TestClock final : public Clock {
public:
    explicit TestClock(RunLoop& loop, Instant start = Instant{}) : loop_(&loop), now_(start) {}

    Instant now() const override { return now_; }
    Duration minimumResolution() const override { return Duration(1); }
    Task<void> sleepUntil(Instant deadline, std::optional<Duration> tolerance = std::nullopt) override;

    // Moves time forward by `duration`, waking every sleeper whose deadline is reached.
    void advance(Duration duration);
    void advanceTo(Instant instant);
    // Advances until no sleeper is left.
    void run();
    // Moves time forward by `duration` as if the main loop had been blocked:
    // nobody wakes on the way; everything due wakes afterwards, at the new time.
    void stall(Duration duration);
    std::size_t sleeperCount() const { return sleepers_.size(); }

private:
    struct Key {
        Instant deadline;
        std::uint64_t order;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    RunLoop* loop_;
    Instant now_;
    std::uint64_t nextOrder_ = 0;
    std::map<Key, Suspension::Waker> sleepers_;
};

}  // namespace wraithly
