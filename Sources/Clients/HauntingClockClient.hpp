#pragma once

#include <functional>
#include <memory>

#include "Clients/PausableClock.hpp"

namespace wraithly {

// Two clocks that stop while the haunting is paused, and the switch that
// pauses them. Every copy shares the same two pausable clocks.
struct HauntingClockClient {
    AnyClock continuousClock;
    AnyClock suspendingClock;
    std::function<void(bool)> setPaused;

    // Wraps each clock in a new pausable clock; `setPaused` switches the
    // continuous one first, then the suspending one.
    static HauntingClockClient make(AnyClock continuous, AnyClock suspending) {
        auto continuousWrapper = PausableClock::make(std::move(continuous));
        auto suspendingWrapper = PausableClock::make(std::move(suspending));
        return HauntingClockClient{
            .continuousClock = continuousWrapper,
            .suspendingClock = suspendingWrapper,
            .setPaused =
                [continuousWrapper, suspendingWrapper](bool paused) {
                    continuousWrapper->setPaused(paused);
                    suspendingWrapper->setPaused(paused);
                },
        };
    }
};

}  // namespace wraithly
