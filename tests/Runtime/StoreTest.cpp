/*
 * Tests the store runtime with a small job feature whose reducer starts clock-driven effects,
 * cancels them, and merges them. The fixture's TestClock and RunLoop let each test move time by
 * hand. The first tests check how the test store runs effects: cancelling, ordering, delivering to
 * the live store, and mapping effects into a parent action type. The TestStoreChecks tests run the
 * store inside collectIssues to check that it reports assertions the test left out.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "Runtime/Store.hpp"
#include "Runtime/TestClock.hpp"
#include "Runtime/TestStore.hpp"

using namespace wraithly;
using namespace std::chrono_literals;

namespace {

// A small feature: starting a job sleeps, then reports it done.
struct Start {
    int job;
    // Start sleeps this long before sending Done unless the action says otherwise.
    Duration after = 1s;
};
struct Stop {};
struct Done {
    int job;
};
struct Ping {};
struct Pong {};
struct Burst {};
using Action = std::variant<Start, Stop, Done, Ping, Pong, Burst>;

// The defaulted equality lets the store compare the expected state with the actual one, member by
// member.
struct State {
    std::vector<int> done;
    int pings = 0;
    std::vector<std::string> log;
    friend bool operator==(const State&, const State&) = default;
};

// Every Start effect shares this one id, so starting a job replaces or stops any job already
// running.
enum class CancelID { job };

struct Fixture {
    RunLoop loop;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(loop);

    Effect<Action> reduce(State& state, const Action& action) {
        // The effect body captures its own copy of the clock pointer, not the fixture, so it keeps
        // the clock alive while it sleeps.
        auto clock = this->clock;
        return std::visit(
            [&](const auto& a) -> Effect<Action> {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, Start>) {
                    // The job number and delay are copied out because the body runs after the
                    // action reference is gone.
                    const int job = a.job;
                    const Duration after = a.after;
                    return Effect<Action>::run([clock, job, after](Send<Action> send) -> Task<void> {
                               co_await clock->sleepFor(after);
                               send(Done{job});
                           })
                        .cancellable(CancelID::job);
                } else if constexpr (std::is_same_v<A, Stop>) {
                    // This ends whatever effect holds the job id, and any Done it would have sent
                    // is dropped.
                    return Effect<Action>::cancel(CancelID::job);
                } else if constexpr (std::is_same_v<A, Done>) {
                    state.done.push_back(a.job);
                    return Effect<Action>::none();
                } else if constexpr (std::is_same_v<A, Ping>) {
                    ++state.pings;
                    return Effect<Action>::none();
                } else if constexpr (std::is_same_v<A, Pong>) {
                    state.log.push_back("pong");
                    return Effect<Action>::none();
                } else {
                    // Three effects in order: a send, a body that sends at once, another send.
                    return Effect<Action>::merge({
                        Effect<Action>::send(Ping{}),
                        Effect<Action>::run([](Send<Action> send) -> Task<void> {
                            send(Pong{});
                            co_return;
                        }),
                        Effect<Action>::send(Done{7}),
                    });
                }
            },
            action);
    }

    // The reducer calls through `this`, so the fixture must outlive every store made here.
    TestStore<State, Action> store() {
        return TestStore<State, Action>(
            State{}, [this](State& s, const Action& a) { return reduce(s, a); }, loop);
    }
};

// Job 1 would end at 1 s. At 500 ms Start{2} replaces it and sleeps until 1.5 s, so advancing to
// 2.5 s delivers only Done{2}.
TEST(Store, CancelInFlightReplacesTheRunningEffect) {
    Fixture f;
    auto store = f.store();
    store.send(Start{1});
    f.clock->advance(500ms);
    store.send(Start{2});
    f.clock->advance(2s);
    // The closure turns the state before the action into the state expected after it.
    store.receive<Done>([](State& s) { s.done = {2}; });
    EXPECT_EQ(f.clock->sleeperCount(), 0u);
}

TEST(Store, ActionAfterCancellationNeverReachesTheReducer) {
    Fixture f;
    auto store = f.store();
    store.send(Start{1});
    store.send(Stop{});
    f.clock->advance(5s);
    EXPECT_EQ(store.receivedCount(), 0u);
    EXPECT_TRUE(store.state().done.empty());
    EXPECT_EQ(store.runningEffectCount(), 0u);
}

// The job would sleep for 10 s but is stopped at 1 s; finishing afterwards must report nothing.
TEST(Store, CancelledSleepEndsQuietlyAndSendsNothing) {
    Fixture f;
    std::vector<Issue> issues = collectIssues([&] {
        auto store = f.store();
        store.send(Start{3, 10s});
        f.clock->advance(1s);
        store.send(Stop{});
        store.finish();
    });
    EXPECT_TRUE(issues.empty());
    EXPECT_EQ(f.clock->sleeperCount(), 0u);
}

// The merged effects must arrive in their listed order, Ping then Pong then Done, even though Pong
// comes from a body.
TEST(Store, MergedEffectsStartInOrder) {
    Fixture f;
    auto store = f.store();
    store.send(Burst{});
    store.receive<Ping>([](State& s) { s.pings = 1; });
    store.receive<Pong>([](State& s) { s.log = {"pong"}; });
    store.receive<Done>([](State& s) { s.done = {7}; });
}

TEST(Store, LiveStoreReducesEffectActionsOnTheLoop) {
    Fixture f;
    Store<State, Action> store(
        State{}, [&f](State& s, const Action& a) { return f.reduce(s, a); }, f.loop);
    store.send(Start{4});
    store.send(Burst{});
    // Burst's actions are reduced here, but job 4 is still sleeping, so done holds only 7 until
    // the clock passes 1 s.
    f.loop.runUntilIdle();
    EXPECT_EQ(store.state().pings, 1);
    EXPECT_EQ(store.state().done, std::vector<int>{7});
    f.clock->advance(1s);
    EXPECT_EQ(store.state().done, (std::vector<int>{7, 4}));
    EXPECT_EQ(store.runningEffectCount(), 0u);
}

TEST(Store, MappedEffectsDeliverIntoTheParent) {
    RunLoop loop;
    auto child = Effect<int>::merge({Effect<int>::send(1), Effect<int>::run([](Send<int> send) -> Task<void> {
                                         send(2);
                                         co_return;
                                     })});
    // The mapping turns the child's 1 and 2 into "10" and "20".
    auto parent = child.map<std::string>([](int value) { return std::to_string(value * 10); });
    std::vector<std::string> seen;
    Store<int, std::string> store(
        0,
        [&](int&, const std::string& action) {
            seen.push_back(action);
            // Only "go" returns the mapped effect. The actions it produces return none, so they
            // run no further effects.
            return action == "go" ? parent : Effect<std::string>::none();
        },
        loop);
    store.send("go");
    loop.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"go", "10", "20"}));
}

// The test store checks the test as much as the feature.
TEST(TestStoreChecks, FailsOnAnUnassertedStateChange) {
    Fixture f;
    auto issues = collectIssues([&] {
        auto store = f.store();
        // Ping raises pings without an assertion, which gives one "differs" issue.
        store.send(Ping{});
    });
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_NE(issues[0].message.find("differs"), std::string::npos);
}

TEST(TestStoreChecks, FailsOnAnActionNotReceived) {
    Fixture f;
    auto issues = collectIssues([&] {
        auto store = f.store();
        store.send(Start{1});
        // Done arrives but is never received, which is reported when the store goes.
        f.clock->advance(1s);
    });
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_NE(issues[0].message.find("unexpected action"), std::string::npos);
}

TEST(TestStoreChecks, FailsOnAStillRunningEffect) {
    Fixture f;
    auto issues = collectIssues([&] {
        auto store = f.store();
        // The sleep is still pending when the store goes; besides the issue, the store ends it.
        store.send(Start{1});
    });
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_NE(issues[0].message.find("still running"), std::string::npos);
    EXPECT_EQ(f.clock->sleeperCount(), 0u) << "the leftover effect is ended";
}

TEST(TestStoreChecks, FailsOnTheWrongReceivedActionAndOnSendingBeforeReceiving) {
    Fixture f;
    auto issues = collectIssues([&] {
        auto store = f.store();
        store.send(Burst{});
        // The first action waiting is Ping, so expecting Pong is reported as a mismatch. Sending
        // again while Pong and Done still wait is reported too.
        store.receive<Pong>();
        store.send(Ping{}, [](State& s) { s.pings = 2; });
    });
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_NE(issues[0].message.find("another kind"), std::string::npos);
    EXPECT_NE(issues[1].message.find("Must handle"), std::string::npos);
}

TEST(TestStoreChecks, NonExhaustiveChecksOnlyWhatIsAsserted) {
    Fixture f;
    auto issues = collectIssues([&] {
        auto store = f.store();
        // With exhaustive checks off, skipped actions, the unasserted Pong and the job left
        // running are all left unreported.
        store.setExhaustive(false);
        store.send(Burst{});
        store.receive<Done>([](State& s) { s.done = {7}; });
        store.send(Ping{}, [](State& s) { s.pings = 2; });
        store.send(Start{1});
    });
    EXPECT_TRUE(issues.empty());
}

}  // namespace
