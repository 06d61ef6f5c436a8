#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <variant>

#include "Runtime/IssueReporter.hpp"
#include "Runtime/RunLoop.hpp"
#include "Runtime/StoreCore.hpp"

namespace wraithly {

// Drives a reducer in tests, one assertion per step:
// - `send` reduces an action and checks the state against the expected change;
// - `receive` takes the oldest action an effect sent and checks its state change;
// - `finish` (also run by the destructor) fails when an effect still runs or a
//   received action was never asserted.
// Time moves only through the test clocks, which drain the run loop as they go.
// Failures are reported as issues, which fail the running test.
template <class State, class Action>
class TestStore {
public:
    using Reducer = typename StoreCore<State, Action>::Reducer;
    using Mutation = std::function<void(State&)>;

    TestStore(State initial, Reducer reducer, RunLoop& loop)
        : expected_(initial),
          loop_(&loop),
          core_(std::make_shared<StoreCore<State, Action>>(std::move(initial), std::move(reducer), loop)) {
        core_->setObserver([this](const Action& action, bool fromEffect, const State& state) {
            if (fromEffect) {
                received_.push_back(Received{action, state});
            } else {
                lastSent_ = state;
            }
        });
    }

    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;
    ~TestStore() {
        if (!finished_) finish();
    }

    // With exhaustivity off, state checks only test what the mutation asserts,
    // and unasserted received actions and running effects are not failures.
    void setExhaustive(bool exhaustive) { exhaustive_ = exhaustive; }

    const State& state() const { return core_->state(); }
    RunLoop& loop() const { return *loop_; }

    void send(Action action, Mutation expect = {}, std::source_location where = std::source_location::current()) {
        if (!received_.empty()) {
            if (exhaustive_) {
                reportIssue(
                    "Must handle " + std::to_string(received_.size()) + " received action(s) before sending an action",
                    where);
            }
            expected_ = received_.back().state;
            received_.clear();
        }
        lastSent_.reset();
        core_->send(std::move(action));
        if (lastSent_) check(*lastSent_, expect, "send", where);
        loop_->runUntilIdle();
    }

    // Asserts that the oldest received action matches and changed the state as `expect` says.
    void receive(const std::function<bool(const Action&)>& matches, Mutation expect = {},
                 std::source_location where = std::source_location::current()) {
        loop_->runUntilIdle();
        if (!exhaustive_) {
            // Skip over what the test does not care about.
            while (!received_.empty() && !matches(received_.front().action)) {
                expected_ = received_.front().state;
                received_.pop_front();
            }
        }
        if (received_.empty()) {
            reportIssue("Expected to receive an action, but received none", where);
            return;
        }
        Received next = std::move(received_.front());
        received_.pop_front();
        if (!matches(next.action)) {
            reportIssue("Received an action of another kind than expected", where);
            expected_ = next.state;
            return;
        }
        check(next.state, expect, "receive", where);
    }

    // Asserts that the oldest received action is the case `Case` (a type held by the action's variant).
    template <class Case>
    void receive(Mutation expect = {}, std::source_location where = std::source_location::current()) {
        receive([](const Action& action) { return std::holds_alternative<Case>(action); }, std::move(expect), where);
    }

    // Accepts every received action not yet asserted, with the state it left.
    void skipReceivedActions() {
        loop_->runUntilIdle();
        if (!received_.empty()) expected_ = received_.back().state;
        received_.clear();
    }
    // Cancels every effect still in flight.
    void skipInFlightEffects() {
        core_->cancelAll();
        loop_->runUntilIdle();
    }

    std::size_t receivedCount() const { return received_.size(); }
    std::size_t runningEffectCount() const { return core_->runningCount(); }

    void finish(std::source_location where = std::source_location::current()) {
        finished_ = true;
        loop_->runUntilIdle();
        if (exhaustive_ && !received_.empty()) {
            reportIssue("The store received " + std::to_string(received_.size()) + " unexpected action(s)", where);
        }
        if (exhaustive_ && core_->runningCount() > 0) {
            reportIssue("An effect returned for an action is still running (" + std::to_string(core_->runningCount()) +
                            " in flight)",
                        where);
        }
        // Whatever still runs is ended, so no task outlives the test.
        core_->cancelAll();
        loop_->runUntilIdle();
    }

private:
    struct Received {
        Action action;
        State state;
    };

    void check(const State& actual, const Mutation& expect, const char* step, std::source_location where) {
        if (exhaustive_) {
            State expected = expected_;
            if (expect) expect(expected);
            if (!(expected == actual)) {
                reportIssue(std::string("State after ") + step +
                                " differs from the expected state:" + differences(expected, actual),
                            where);
            }
        } else if (expect) {
            State asserted = actual;
            expect(asserted);
            if (!(asserted == actual)) {
                reportIssue(std::string("State after ") + step +
                                " differs from what the test asserts:" + differences(asserted, actual),
                            where);
            }
        }
        expected_ = actual;
    }

    // The fields that differ, with both values, when the state type has a
    // `describeDifferences(expected, actual)` that argument-dependent lookup
    // finds (the tests' support provides one for every feature state).
    static std::string differences(const State& expected, const State& actual) {
        if constexpr (requires { describeDifferences(expected, actual); }) {
            return describeDifferences(expected, actual);
        } else {
            return " (this state type does not describe its differences)";
        }
    }

    State expected_;
    RunLoop* loop_;
    std::shared_ptr<StoreCore<State, Action>> core_;
    std::optional<State> lastSent_;
    std::deque<Received> received_;
    bool exhaustive_ = true;
    bool finished_ = false;
};

}  // namespace wraithly
