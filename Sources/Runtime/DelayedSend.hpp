#pragma once

#include <utility>

#include "Runtime/Clock.hpp"
#include "Runtime/Effect.hpp"

namespace wraithly {

namespace detail {
template <class Action>
Task<void> sleepThenSend(AnyClock clock, Duration delay, Action action, Send<Action> send) {
    co_await clock->sleepFor(delay);
    send(std::move(action));
}
}  // namespace detail

// A one-shot timer: a run that sleeps `delay` on `clock`, counted from when the
// body starts, then sends `action`. A cancelled sleep sends nothing.
template <class Action>
Effect<Action> delayedSend(AnyClock clock, Duration delay, Action action) {
    return Effect<Action>::run([clock = std::move(clock), delay, action = std::move(action)](Send<Action> send) {
        return detail::sleepThenSend(clock, delay, action, std::move(send));
    });
}

}  // namespace wraithly
