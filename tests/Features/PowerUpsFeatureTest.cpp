/*
 * Drives PowerUpsFeature through TestStore on a TestClock: each test sends actions with the state
 * change it expects, receives the actions that timed effects send back, and moves time with
 * clock->advance. The fixture's random client records every candidate list and answers its first
 * entry, and identifiers are counted as they are drawn, so a test can assert which offers were
 * made and whether an activation began. The cases cover the award timer, taking an offer, expiry
 * matched by power-up and identifier, frequency changes, stop, pause, debug offers, field
 * observers and the wording of a failed state check.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "Clients/Dependencies.hpp"
#include "Features/PowerUpsFeature.hpp"
#include "Runtime/TestClock.hpp"
#include "Runtime/TestStore.hpp"
#include "Support/StateDifferences.hpp"

using namespace wraithly;
using namespace std::chrono_literals;

namespace {

using Action = PowerUpsFeature::Action;
using State = PowerUpsFeature::State;

// Same sequence as the fixture's uuid client, so the first activation in a test is id(0) and the
// second id(1).
UUID id(std::uint64_t n) { return Dependencies::incrementingUUID(n); }

// A power-ups store on a test clock, wrapped like the game's haunting clock.
// The random client answers the first candidate and records every question;
// identifiers count up from 0.
struct PowerUpsFixture : ::testing::Test {
    RunLoop loop;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(loop);
    // Built on the test clock, so the feature's timers only move when a test calls clock->advance.
    Dependencies dependencies = Dependencies::testValue(clock);
    // Held through shared_ptr because the lambdas stored in dependencies keep their own copies;
    // each question is appended in the order it is asked.
    std::shared_ptr<std::vector<std::vector<PowerUp>>> questions =
        std::make_shared<std::vector<std::vector<PowerUp>>>();
    std::shared_ptr<int> uuidDraws = std::make_shared<int>(0);

    PowerUpsFixture() {
        auto asked = questions;
        // With candidates listed as shield, fade, freeze, the first award picks shield, the next
        // fade and then freeze; an empty list yields nullopt.
        dependencies.randomClient.powerUp = [asked](std::vector<PowerUp> candidates) -> std::optional<PowerUp> {
            asked->push_back(candidates);
            if (candidates.empty()) return std::nullopt;
            return candidates.front();
        };
        auto draws = uuidDraws;
        // Created once and captured, so successive draws continue one sequence instead of starting
        // again at 0.
        auto counting = Dependencies::incrementingUUIDs();
        dependencies.uuid = [draws, counting] {
            ++*draws;
            return counting();
        };
    }

    // The reducer is built from dependencies at this call, after the constructor has replaced the
    // random and uuid clients.
    std::unique_ptr<TestStore<State, Action>> makeStore(State initial = {}) {
        return std::make_unique<TestStore<State, Action>>(std::move(initial), PowerUpsFeature(dependencies).reducer(),
                                                          loop);
    }
};

// Accepts only the activeEffectsChanged delegate, so receive(isNotice) fails on any other received
// action.
bool isNotice(const Action& action) {
    auto notice = std::get_if<Action::Delegate>(&action);
    return notice && notice->value == Action::Delegate::activeEffectsChanged;
}

TEST_F(PowerUpsFixture, AwardsOfferEachCaseInOrderThenNothingAndKeepComing) {
    auto store = makeStore();
    store->send(Action::Start{});
    // possessed: the first offer comes 180 s after start, not earlier.
    clock->advance(179s);
    EXPECT_EQ(store->receivedCount(), 0u);
    clock->advance(1s);
    // At 180 s the first question offers all three, and the first answer, shield, becomes
    // available.
    store->receive<Action::AwardTimerElapsed>([](State& s) { s.availablePowerUps = {PowerUp::shield}; });
    clock->advance(180s);
    store->receive<Action::AwardTimerElapsed>([](State& s) { s.availablePowerUps.insert(PowerUp::fade); });
    clock->advance(180s);
    store->receive<Action::AwardTimerElapsed>([](State& s) { s.availablePowerUps.insert(PowerUp::freeze); });
    // All three offered: the client is asked with no candidates, nothing changes, the timer goes on.
    clock->advance(180s);
    store->receive<Action::AwardTimerElapsed>();
    clock->advance(180s);
    store->receive<Action::AwardTimerElapsed>();

    // Each question lists only what is not yet available, in the order shield, fade, freeze; once
    // all three are offered the list is empty, twice.
    const std::vector<std::vector<PowerUp>> expected{
        {PowerUp::shield, PowerUp::fade, PowerUp::freeze}, {PowerUp::fade, PowerUp::freeze}, {PowerUp::freeze}, {}, {},
    };
    EXPECT_EQ(*questions, expected);
    // The one remaining sleeper is the award timer, still waiting for its next 180 s.
    EXPECT_EQ(clock->sleeperCount(), 1u);
    store->send(Action::Stop{});
}

TEST_F(PowerUpsFixture, RunningPowerUpsStayCandidatesAndNoAnswerOffersNothing) {
    State initial;
    initial.activePowerUps[PowerUp::shield] = id(9);
    auto store = makeStore(initial);
    store->send(Action::AwardTimerElapsed{}, [](State& s) { s.availablePowerUps = {PowerUp::shield}; });
    store->send(Action::Stop{});
    ASSERT_EQ(questions->size(), 1u);
    // Shield is already running with id(9), yet it is still the first candidate; only available
    // power-ups are left out.
    EXPECT_EQ(questions->front(), (std::vector<PowerUp>{PowerUp::shield, PowerUp::fade, PowerUp::freeze}));

    // A random client that answers none offers nothing.
    auto silent = dependencies;
    silent.randomClient.powerUp = [](std::vector<PowerUp>) -> std::optional<PowerUp> { return std::nullopt; };
    PowerUpsFeature feature(silent);
    State state;
    // Reduced directly, with no store or effects, to check that a nullopt answer leaves nothing
    // available.
    feature.reduce(state, Action::AwardTimerElapsed{});
    EXPECT_TRUE(state.availablePowerUps.empty());
}

TEST_F(PowerUpsFixture, TakingAnOfferRunsItUntilItsDurationEnds) {
    State initial;
    initial.availablePowerUps = {PowerUp::fade, PowerUp::freeze};
    auto store = makeStore(initial);
    store->send(Action::PowerUpButtonTapped{PowerUp::fade}, [](State& s) {
        s.availablePowerUps = {PowerUp::freeze};
        // Taking fade moves it from available to active under the first identifier drawn, id(0),
        // and sends the notice.
        s.activePowerUps[PowerUp::fade] = id(0);
    });
    store->receive(isNotice);
    // possessed: 30 s.
    clock->advance(29s);
    EXPECT_EQ(store->receivedCount(), 0u);
    clock->advance(1s);
    store->receive<Action::PowerUpExpired>([](State& s) { s.activePowerUps.clear(); });
    store->receive(isNotice);
}

TEST_F(PowerUpsFixture, DurationIsTheOneOfTheFrequencyAtTheTap) {
    State initial;
    initial.availablePowerUps = {PowerUp::shield};
    initial.frequency = SpawnFrequency::poltergeist;
    auto store = makeStore(initial);
    store->send(Action::PowerUpButtonTapped{PowerUp::shield}, [](State& s) {
        s.availablePowerUps.clear();
        s.activePowerUps[PowerUp::shield] = id(0);
    });
    store->receive(isNotice);
    // A later frequency change leaves the running expiry alone (15 s) and
    // restarts the award wait with the new interval (900 s).
    clock->advance(5s);
    store->send(Action::FrequencyChanged{SpawnFrequency::ghostTown},
                [](State& s) { s.frequency = SpawnFrequency::ghostTown; });
    clock->advance(10s);
    store->receive<Action::PowerUpExpired>([](State& s) { s.activePowerUps.clear(); });
    store->receive(isNotice);
    // The award timer restarted at 5 s: it fires at 905 s.
    clock->advance(889s);
    EXPECT_EQ(store->receivedCount(), 0u);
    clock->advance(1s);
    store->receive<Action::AwardTimerElapsed>([](State& s) { s.availablePowerUps = {PowerUp::shield}; });
    store->send(Action::Stop{});
}

TEST_F(PowerUpsFixture, TappingWhatIsNotOfferedDoesNothing) {
    State initial;
    initial.availablePowerUps = {PowerUp::fade};
    initial.activePowerUps[PowerUp::shield] = id(7);
    auto store = makeStore(initial);
    for (PowerUp powerUp : {PowerUp::shield, PowerUp::freeze}) {
        store->send(Action::PowerUpButtonTapped{powerUp});
    }
    // No identifier was drawn, so neither tap began an activation; shield stays active and fade
    // stays offered.
    EXPECT_EQ(*uuidDraws, 0);
    EXPECT_EQ(store->runningEffectCount(), 0u);
}

TEST_F(PowerUpsFixture, TakingARunningPowerUpAgainRestartsItsLifetime) {
    State initial;
    initial.availablePowerUps = {PowerUp::shield};
    auto store = makeStore(initial);
    store->send(Action::PowerUpButtonTapped{PowerUp::shield}, [](State& s) {
        s.availablePowerUps.clear();
        s.activePowerUps[PowerUp::shield] = id(0);
    });
    store->receive(isNotice);
    clock->advance(20s);
    store->send(Action::DebugAddPowerUpButtonTapped{PowerUp::shield},
                [](State& s) { s.availablePowerUps = {PowerUp::shield}; });
    store->send(Action::PowerUpButtonTapped{PowerUp::shield}, [](State& s) {
        s.availablePowerUps.clear();
        // The second tap draws id(1), and its lifetime runs from 20 s, so it expires at 50 s.
        s.activePowerUps[PowerUp::shield] = id(1);
    });
    store->receive(isNotice);
    // The first activation would have ended at 30 s: its timer is gone.
    clock->advance(10s);
    EXPECT_EQ(store->receivedCount(), 0u);
    // Its expiry, had it been on its way, changes nothing.
    store->send(Action::PowerUpExpired{PowerUp::shield, id(0)});
    clock->advance(20s);
    // 20 s + 10 s + 20 s = 50 s, exactly 30 s after the retake.
    store->receive<Action::PowerUpExpired>([](State& s) { s.activePowerUps.clear(); });
    store->receive(isNotice);
}

TEST_F(PowerUpsFixture, StaleOrForeignExpiriesChangeNothing) {
    State initial;
    initial.activePowerUps[PowerUp::fade] = id(5);
    auto store = makeStore(initial);
    const Action::PowerUpExpired cases[] = {
        {PowerUp::fade, id(4)},    // superseded activation
        {PowerUp::shield, id(5)},  // another power-up with that identifier
        {PowerUp::freeze, id(0)},  // nothing runs
    };
    for (const auto& expired : cases) store->send(expired);
    // Only the pair that matches both the power-up and its current identifier clears the entry.
    store->send(Action::PowerUpExpired{PowerUp::fade, id(5)}, [](State& s) { s.activePowerUps.clear(); });
    store->receive(isNotice);
}

TEST_F(PowerUpsFixture, ChangingToTheSameFrequencyRestartsTheAwardWait) {
    auto store = makeStore();
    store->send(Action::Start{});
    clock->advance(100s);
    // Sent at 100 s with the frequency unchanged: the award now comes at 280 s, not 180 s, and
    // only one sleeper is waiting.
    store->send(Action::FrequencyChanged{SpawnFrequency::possessed});
    clock->advance(179s);
    EXPECT_EQ(store->receivedCount(), 0u);
    EXPECT_EQ(clock->sleeperCount(), 1u);
    clock->advance(1s);
    store->receive<Action::AwardTimerElapsed>([](State& s) { s.availablePowerUps = {PowerUp::shield}; });
    store->send(Action::Stop{});
}

TEST_F(PowerUpsFixture, StopEndsEveryTimerAndKeepsTheState) {
    State initial;
    initial.availablePowerUps = {PowerUp::shield, PowerUp::fade};
    auto store = makeStore(initial);
    store->send(Action::Start{});
    store->send(Action::PowerUpButtonTapped{PowerUp::shield}, [](State& s) {
        s.availablePowerUps = {PowerUp::fade};
        s.activePowerUps[PowerUp::shield] = id(0);
    });
    store->receive(isNotice);
    store->send(Action::PowerUpButtonTapped{PowerUp::fade}, [](State& s) {
        s.availablePowerUps.clear();
        s.activePowerUps[PowerUp::fade] = id(1);
    });
    store->receive(isNotice);
    // Three effects: the award timer and one expiry timer for each running power-up.
    EXPECT_EQ(store->runningEffectCount(), 3u);
    store->send(Action::Stop{});
    EXPECT_EQ(store->runningEffectCount(), 0u);
    clock->advance(3600s);
    EXPECT_EQ(store->receivedCount(), 0u);
    // Stop cancels the timers but leaves both activations recorded.
    EXPECT_EQ(store->state().activePowerUps.size(), 2u);
}

TEST_F(PowerUpsFixture, PausingTheHauntingClockHoldsAwardAndExpiry) {
    State initial;
    initial.availablePowerUps = {PowerUp::freeze};
    auto store = makeStore(initial);
    store->send(Action::Start{});
    store->send(Action::PowerUpButtonTapped{PowerUp::freeze}, [](State& s) {
        s.availablePowerUps.clear();
        s.activePowerUps[PowerUp::freeze] = id(0);
    });
    store->receive(isNotice);
    clock->advance(20s);
    // The root pauses through its own copy of the registry: the same clocks.
    const Dependencies rootCopy = dependencies;
    // Paused at 20 s of the 30 s fade lifetime; an hour of clock time moves neither timer.
    rootCopy.hauntingClock.setPaused(true);
    clock->advance(1h);
    EXPECT_EQ(store->receivedCount(), 0u);
    rootCopy.hauntingClock.setPaused(false);
    // 9 s after resuming makes 29 s of un-paused time; the next second ends the freeze.
    clock->advance(9s);
    EXPECT_EQ(store->receivedCount(), 0u);
    clock->advance(1s);
    store->receive<Action::PowerUpExpired>([](State& s) { s.activePowerUps.clear(); });
    store->receive(isNotice);
    // The award wait, 180 s of un-paused time, has 150 s left.
    clock->advance(149s);
    EXPECT_EQ(store->receivedCount(), 0u);
    clock->advance(1s);
    store->receive<Action::AwardTimerElapsed>([](State& s) { s.availablePowerUps = {PowerUp::shield}; });
    store->send(Action::Stop{});
}

TEST_F(PowerUpsFixture, DebugAddOffersWithoutTouchingTheAwardTimer) {
    auto store = makeStore();
    store->send(Action::Start{});
    clock->advance(100s);
    store->send(Action::DebugAddPowerUpButtonTapped{PowerUp::fade},
                [](State& s) { s.availablePowerUps = {PowerUp::fade}; });
    // Adding fade again changes nothing, and the delegate action sent here changes no state
    // either.
    store->send(Action::DebugAddPowerUpButtonTapped{PowerUp::fade});
    store->send(Action::Delegate{Action::Delegate::activeEffectsChanged});
    clock->advance(80s);
    // 100 s + 80 s = 180 s: the debug offers left the award timer unchanged, and fade is already
    // available, so it is not a candidate.
    store->receive<Action::AwardTimerElapsed>([](State& s) { s.availablePowerUps.insert(PowerUp::shield); });
    EXPECT_EQ(questions->back(), (std::vector<PowerUp>{PowerUp::shield, PowerUp::freeze}));
    store->send(Action::Stop{});
}

TEST_F(PowerUpsFixture, WritingAFieldNotifiesItsObservers) {
    PowerUpsFeature feature(dependencies);
    State state;
    using Field = State::Field;
    std::vector<Field> notified;
    for (Field field : {Field::activePowerUps, Field::availablePowerUps, Field::frequency}) {
        state.observe(field, [&notified, field] { notified.push_back(field); });
    }
    feature.reduce(state, Action::DebugAddPowerUpButtonTapped{PowerUp::shield});
    feature.reduce(state, Action::PowerUpButtonTapped{PowerUp::shield});
    // The tap drew id(0), the first identifier in this test, so this expiry matches and clears the
    // entry.
    feature.reduce(state, Action::PowerUpExpired{PowerUp::shield, id(0)});
    feature.reduce(state, Action::FrequencyChanged{SpawnFrequency::possessed});
    // The tap writes both fields, available then active; one notification per write, in the order
    // written.
    EXPECT_EQ(notified, (std::vector<Field>{Field::availablePowerUps, Field::availablePowerUps, Field::activePowerUps,
                                            Field::activePowerUps, Field::frequency}));
    // Copies start without observers and compare equal regardless.
    State copy = state;
    EXPECT_EQ(copy, state);
}

}  // namespace

namespace {

TEST_F(PowerUpsFixture, AFailedStateCheckNamesTheFieldsThatDifferWithBothValues) {
    std::vector<Issue> issues = collectIssues([&] {
        auto store = makeStore();
        store->send(Action::DebugAddPowerUpButtonTapped{PowerUp::shield},
                    [](State& s) { s.availablePowerUps = {PowerUp::fade}; });
    });
    ASSERT_EQ(issues.size(), 1u);
    const std::string& message = issues[0].message;
    // The message gives the expected and actual values of the differing field: the reducer made
    // shield available, but the test expected fade.
    EXPECT_NE(message.find("availablePowerUps: expected { fade }"), std::string::npos) << message;
    EXPECT_NE(message.find("actual   { shield }"), std::string::npos) << message;
    // Fields that are equal in expected and actual state are left out of the message.
    EXPECT_EQ(message.find("activePowerUps"), std::string::npos) << "an equal field is not listed: " << message;
    EXPECT_EQ(message.find("frequency"), std::string::npos) << message;
}

}  // namespace
