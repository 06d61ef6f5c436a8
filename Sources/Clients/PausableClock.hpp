#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "Runtime/AsyncStream.hpp"
#include "Runtime/Clock.hpp"

namespace wraithly {

// A clock that can be paused. While paused its time stands still; after the
// resume it runs on from where it stood, so paused time is never counted. A
// sleeper caught by a pause waits for the resume and then sleeps what remains.
// Thread-safe: `setPaused` may be called while sleepers run elsewhere.
class PausableClock final : public Clock, public std::enable_shared_from_this<PausableClock> {
public:
    static std::shared_ptr<PausableClock> make(AnyClock base) {
        return std::shared_ptr<PausableClock>(new PausableClock(std::move(base)));
    }

    Instant now() const override;
    Duration minimumResolution() const override { return base_->minimumResolution(); }
    Task<void> sleepUntil(Instant deadline, std::optional<Duration> tolerance = std::nullopt) override;

    // True pauses, false resumes; asking for the state the clock is in changes nothing.
    void setPaused(bool paused);

    bool isPaused() const;
    Duration pausedDuration() const;
    std::size_t waiterCount() const;
    std::uint64_t lastWaiterID() const;

private:
    explicit PausableClock(AnyClock base) : base_(std::move(base)) {}

    struct State {
        std::uint64_t nextWaiterID = 0;
        std::optional<Instant> pausedAt;
        Duration pausedDuration{0};
        std::unordered_map<std::uint64_t, StreamContinuation<Unit>> waiters;
    };

    Task<void> waitWhilePaused();
    void removeWaiter(std::uint64_t id);

    AnyClock base_;
    mutable std::recursive_mutex mutex_;
    State state_;
};

}  // namespace wraithly
