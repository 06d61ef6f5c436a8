/*
 * Checks the root feature's State outside any store: the shield-driven exclusion radius, when a
 * frame loop is needed, how the two stored settings seed the state and are written back, what
 * equality compares, and which field changes reach observers. Most tests build a State through
 * stateWith over a fresh in-memory settings store, while those needing pests or a pointer sample
 * use the Harness. The settings are held through the shared store, so copies of a State read and
 * write the same values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Features/WraithlyFeature.hpp"
#include "WraithlyFeatureFixture.hpp"

namespace wraithly::test_support {
namespace {

// Builds a State from the two settings accessors over the given store, the same way for every test
// that needs no harness.
State stateWith(const std::shared_ptr<SettingsStore>& store) {
    return State(WraithlySettings::showHowToPlayAtLaunch(store), WraithlySettings::spawnFrequency(store));
}

TEST(WraithlyFeatureState, FreshStateNeedsNoLoopAndKeepsFortyPoints) {
    auto store = std::make_shared<InMemorySettingsStore>();
    const State state = stateWith(store);
    EXPECT_FALSE(state.needsFrameLoop());
    EXPECT_DOUBLE_EQ(state.exclusionRadius(), 40);
    EXPECT_TRUE(state.isCursorVisible);
    EXPECT_FALSE(state.isFrameLoopRunning);
    EXPECT_FALSE(state.challenge.active);
    EXPECT_EQ(state.powerUps.frequency, SpawnFrequency::possessed);
}

// The radius runs from 40 at progress 0 to 133 at progress 1, so the midway value 86.5 is the
// average of the two; progress outside 0 to 1 is clamped to those ends.
TEST(WraithlyFeatureState, ExclusionRadiusFollowsTheEasedShieldRamp) {
    struct Case {
        double progress;
        double radius;
    };
    for (const Case c : {Case{0, 40}, Case{0.5, 86.5}, Case{1, 133}, Case{1.5, 133}, Case{-0.2, 40}}) {
        State state = stateWith(std::make_shared<InMemorySettingsStore>());
        state.shieldTransition.progress = c.progress;
        EXPECT_DOUBLE_EQ(state.exclusionRadius(), c.radius) << "progress " << c.progress;
    }
    State state = stateWith(std::make_shared<InMemorySettingsStore>());
    // NaN is not clamped: it passes through to the radius.
    state.shieldTransition.progress = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(state.exclusionRadius()));
}

// Each variant changes one thing from a state that needs frames, showing which condition alone
// switches the loop off.
TEST(WraithlyFeatureState, FrameLoopIsNeededOnlyForSomethingToAnimateForAnActiveVisibleUser) {
    Harness h;
    const CursorSample sample = h.currentSample();

    State withPests = h.makeState();
    addPests(withPests, 2, sample);
    EXPECT_TRUE(withPests.needsFrameLoop());

    State hidden = withPests;
    hidden.isCursorVisible = false;
    EXPECT_FALSE(hidden.needsFrameLoop());

    // An active shield alone needs frames, but not once the user is idle.
    State idleShielded = h.makeState();
    idleShielded.powerUps.activePowerUps[PowerUp::shield] = Dependencies::incrementingUUID(1);
    EXPECT_TRUE(idleShielded.needsFrameLoop());
    idleShielded.isInactive = true;
    EXPECT_FALSE(idleShielded.needsFrameLoop());

    // Dropped pests are no longer active yet still fall, so frames are still needed.
    State falling = withPests;
    falling.swarm.dropAll(false);
    EXPECT_EQ(falling.swarm.activeCount(), 0);
    EXPECT_TRUE(falling.needsFrameLoop());

    State rampingDown = h.makeState();
    rampingDown.shieldTransition.progress = 0.2;
    EXPECT_TRUE(rampingDown.needsFrameLoop());
    // A NaN ramp is not treated as above zero, so it asks for no frames.
    rampingDown.shieldTransition.progress = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(rampingDown.needsFrameLoop());
}

TEST(WraithlyFeatureState, StoredFrequencyStartsTheStateAndThePowerUps) {
    struct Case {
        std::optional<SettingValue> stored;
        SpawnFrequency expected;
    };
    // Only exact lower-case raw values are recognised; a wrong case, an empty string, an integer
    // or no value at all falls back to possessed.
    const Case cases[] = {
        {SettingValue{std::string("ghostTown")}, SpawnFrequency::ghostTown},
        {SettingValue{std::string("eerie")}, SpawnFrequency::eerie},
        {SettingValue{std::string("GhostTown")}, SpawnFrequency::possessed},
        {SettingValue{std::string("")}, SpawnFrequency::possessed},
        {SettingValue{std::int64_t{3}}, SpawnFrequency::possessed},
        {std::nullopt, SpawnFrequency::possessed},
    };
    for (const auto& c : cases) {
        auto store = std::make_shared<InMemorySettingsStore>();
        if (c.stored) store->setValue("spawnFrequency", *c.stored);
        const State state = stateWith(store);
        EXPECT_EQ(state.spawnFrequency.get(), c.expected);
        // The power-up state is seeded from the same stored frequency.
        EXPECT_EQ(state.powerUps.frequency, c.expected);
    }
}

TEST(WraithlyFeatureState, HowToPlaySettingDefaultsToTrue) {
    auto store = std::make_shared<InMemorySettingsStore>();
    EXPECT_TRUE(stateWith(store).showHowToPlayAtLaunch.get());
    store->setValue("showHowToPlayAtLaunch", false);
    EXPECT_FALSE(stateWith(store).showHowToPlayAtLaunch.get());
    // Only a boolean false switches the panel off; a string such as "no" is ignored and the
    // default true holds.
    store->setValue("showHowToPlayAtLaunch", std::string("no"));
    EXPECT_TRUE(stateWith(store).showHowToPlayAtLaunch.get());
}

// Both copies read through one shared store, so a set on one is seen by the other and stored as
// the raw string.
TEST(WraithlyFeatureState, SettingsAreSharedByCopiesAndWrittenAsRawValues) {
    auto store = std::make_shared<InMemorySettingsStore>();
    State state = stateWith(store);
    const State copy = state;
    state.spawnFrequency.set(SpawnFrequency::haunted);
    EXPECT_EQ(copy.spawnFrequency.get(), SpawnFrequency::haunted);
    EXPECT_EQ(store->value("spawnFrequency"), SettingValue{std::string("haunted")});
}

TEST(WraithlyFeatureState, WithoutSettingsTheStandardStoreIsRead) {
    auto previous = WraithlySettings::standardStore();
    auto standard = std::make_shared<InMemorySettingsStore>();
    standard->setValue("spawnFrequency", std::string("poltergeist"));
    standard->setValue("showHowToPlayAtLaunch", false);
    WraithlySettings::setStandardStore(standard);
    // The standard store is restored right after construction, so the later checks show the state
    // kept the store it read then.
    const State state;
    WraithlySettings::setStandardStore(previous);
    EXPECT_EQ(state.spawnFrequency.get(), SpawnFrequency::poltergeist);
    EXPECT_EQ(state.powerUps.frequency, SpawnFrequency::poltergeist);
    EXPECT_FALSE(state.showHowToPlayAtLaunch.get());
    EXPECT_EQ(state.spawnFrequency.store(), standard);
}

TEST(WraithlyFeatureState, EqualityIgnoresTheRegistrarButNotANaN) {
    auto store = std::make_shared<InMemorySettingsStore>();
    State a = stateWith(store);
    const State b = stateWith(store);
    // An observer is added to one side only, yet the two still compare equal.
    a.observe(State::Field::swarm, [] {});
    EXPECT_EQ(a, b);

    a.cursorSample = CursorSample{std::numeric_limits<double>::quiet_NaN(), centre, display, true};
    // A copy holding a NaN timestamp is unequal to its original, since NaN never equals itself.
    State c = a;
    EXPECT_FALSE(a == c);

    State d = stateWith(store);
    d.isInactive = true;
    EXPECT_FALSE(d == b);
}

TEST(WraithlyFeatureState, SettersNotifyOnlyOnChangeAndMutationsAlways) {
    Harness h;
    State state = h.makeState();
    int inactive = 0, shake = 0, swarm = 0, powerUps = 0;
    state.observe(State::Field::isInactive, [&] { ++inactive; });
    state.observe(State::Field::shakeDetector, [&] { ++shake; });
    state.observe(State::Field::swarm, [&] { ++swarm; });
    state.observe(State::Field::powerUps, [&] { ++powerUps; });

    // Setting the current value notifies nothing; a real change notifies once.
    state.set<State::Field::isInactive>(false);
    EXPECT_EQ(inactive, 0);
    state.set<State::Field::isInactive>(true);
    EXPECT_EQ(inactive, 1);

    // A default detector equals the current one, so no notification.
    state.set<State::Field::shakeDetector>(ShakeDetector{});
    EXPECT_EQ(shake, 0);

    const CursorSample sample = h.currentSample();
    // Mutations notify each time even when the result is unchanged, giving 2 for two identical
    // calls.
    state.mutate<State::Field::swarm>([&](Swarm& s) { s.setFrozen(true, sample, 40); });
    state.mutate<State::Field::swarm>([&](Swarm& s) { s.setFrozen(true, sample, 40); });
    EXPECT_EQ(swarm, 2);

    // In place, the power-ups notify through their own registrar only.
    state.mutate<State::Field::powerUps>([](PowerUpsFeature::State& p) { p.availablePowerUps.insert(PowerUp::fade); });
    EXPECT_EQ(powerUps, 0);
    PowerUpsFeature::State replaced = state.powerUps;
    state.set<State::Field::powerUps>(replaced);
    // A set with an equal power-up state notifies nothing; after clearing the available set it
    // differs and notifies once.
    EXPECT_EQ(powerUps, 0);
    replaced.availablePowerUps.clear();
    state.set<State::Field::powerUps>(replaced);
    EXPECT_EQ(powerUps, 1);

    // A copy starts without observers.
    State copy = state;
    // The copy's isInactive is true, so this is a real change, yet the original's counter stays at
    // 1.
    copy.set<State::Field::isInactive>(false);
    EXPECT_EQ(inactive, 1);
}

}  // namespace
}  // namespace wraithly::test_support
