#pragma once

#include <memory>

#include "Runtime/StoreCore.hpp"

namespace wraithly {

// The one place the application's state lives. Runs on the main loop: `send`
// reduces the action (and any action already queued) and starts its effects.
template <class State, class Action>
class Store {
public:
    using Reducer = typename StoreCore<State, Action>::Reducer;

    Store(State initial, Reducer reducer, Scheduler& scheduler)
        : core_(std::make_shared<StoreCore<State, Action>>(std::move(initial), std::move(reducer), scheduler)) {}

    // One store is the one place its state lives: a copy would share the
    // effects in flight but not the state they change.
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    Store(Store&&) = default;
    Store& operator=(Store&&) = default;

    void send(Action action) { core_->send(std::move(action)); }
    const State& state() const { return core_->state(); }
    std::size_t runningEffectCount() const { return core_->runningCount(); }

private:
    std::shared_ptr<StoreCore<State, Action>> core_;
};

}  // namespace wraithly
