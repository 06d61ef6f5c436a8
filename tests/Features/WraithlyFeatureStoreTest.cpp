// The root feature in a test store on the test clock: effects that run,
// timers that fire, streams that feed the store.
#include <gtest/gtest.h>

#include "Clients/SupportURL.hpp"
#include "WraithlyFeatureFixture.hpp"

namespace wraithly::test_support {
namespace {

constexpr Duration frame = Feature::frameInterval;

TEST(WraithlyFeatureStore, LaunchStartsTheGameInOrderAndTerminationStopsEverything) {
    Harness h;
    h.settings->setValue("spawnFrequency", std::string("ghostTown"));  // first spawn after 300 s
    auto store = h.makeStore();

    store->send(Action::AppDidLaunch{});
    EXPECT_EQ(h.calls,
              (std::vector<std::string>{"jitter", "recordLaunch", "updateStart", "activityChanges", "visibilityChanges",
                                        "systemTimeChanges", "overlayStart", "showHowToPlay"}));
    // The panel gets the shared setting itself, not a copy of its value.
    ASSERT_EQ(h.howToPlaySettingStores.size(), 1u);
    EXPECT_EQ(h.howToPlaySettingStores[0], h.settings);
    store->receive<Action::PowerUps>();
    // The visibility stream's first reading agrees with the state.
    store->receive<Action::CursorVisibilityChanged>();

    // Activity restarts the countdown; idle only after 120 s without any.
    h.clock->advance(100s);
    h.activity.yield(Unit{});
    store->receive<Action::CursorActivityDetected>();
    h.clock->advance(119s);
    EXPECT_TRUE(h.reducedAt("inactivityTimerElapsed").empty());

    store->send(Action::AppWillTerminate{});
    store->receive<Action::PowerUps>();
    EXPECT_EQ(h.calls.back(), "overlayStop");
    EXPECT_EQ(store->runningEffectCount(), 0u);

    // Nothing fires any more.
    h.clock->advance(3'600s);
    EXPECT_TRUE(h.reducedAt("spawnTimerElapsed").empty());
    EXPECT_TRUE(h.reducedAt("inactivityTimerElapsed").empty());
}

TEST(WraithlyFeatureStore, AFailedStateCheckNamesTheFieldsThatDifferWithBothValues) {
    Harness h;
    std::vector<Issue> issues = collectIssues([&] {
        auto store = h.makeStore();
        // Hiding the pointer also clears the shake detector and the frame
        // timestamp, which are already clear: only the visibility differs.
        store->send(Action::CursorVisibilityChanged{false}, [](State& s) { s.isInactive = true; });
    });
    ASSERT_FALSE(issues.empty());
    const std::string& message = issues[0].message;
    EXPECT_NE(message.find("isCursorVisible: expected true"), std::string::npos) << message;
    EXPECT_NE(message.find("isInactive: expected true"), std::string::npos) << message;
    EXPECT_NE(message.find("actual   false"), std::string::npos) << message;
    EXPECT_EQ(message.find("swarm"), std::string::npos) << "an equal field is not listed: " << message;
}

TEST(WraithlyFeatureStore, LaunchWithThePanelSwitchedOffStartsNineEffects) {
    Harness h;
    h.settings->setValue("showHowToPlayAtLaunch", false);
    auto store = h.makeStore();
    store->send(Action::AppDidLaunch{});
    EXPECT_EQ(h.count("showHowToPlay"), 0u);
    EXPECT_EQ(h.count("overlayStart"), 1u);
    store->receive<Action::PowerUps>();
    store->receive<Action::CursorVisibilityChanged>();
    store->send(Action::AppWillTerminate{});
    store->receive<Action::PowerUps>();
}

TEST(WraithlyFeatureStore, FrameLoopStartsWithTheFirstSpawnAndStopsAfterTheLastFrameItNeeds) {
    Harness h;
    auto store = h.makeStore();
    store->setExhaustive(false);

    store->send(Action::DebugAddItemButtonTapped{});
    store->receive<Action::SpawnPrepared>([](State& s) {
        s.isFrameLoopRunning = true;
        s.lastFrameTimestamp.reset();
    });
    ASSERT_EQ(store->state().swarm.pests.size(), 1u);

    // The first tick comes one interval after the start, not at once.
    h.clock->advance(frame - 1ns);
    EXPECT_TRUE(h.reducedAt("frameTick").empty());
    h.clock->advance(1ns);
    EXPECT_EQ(h.reducedAt("frameTick"), std::vector<Duration>{frame});
    EXPECT_EQ(store->state().lastFrameTimestamp, seconds(frame));

    h.clock->advance(frame * 30);
    ASSERT_EQ(store->state().swarm.activeCount(), 1);

    // Stopping the challenge drops the pest; the loop runs until it has fallen off.
    store->send(Action::StopChallengeButtonTapped{});
    EXPECT_EQ(h.certificates.size(), 1u);
    EXPECT_TRUE(store->state().isFrameLoopRunning);
    h.clock->advance(10s);
    EXPECT_TRUE(store->state().swarm.pests.empty());
    EXPECT_FALSE(store->state().isFrameLoopRunning);
    EXPECT_FALSE(store->state().lastFrameTimestamp);

    const auto frames = h.reducedAt("frameTick");
    const std::size_t rendersAfterStop = h.renders.size();
    h.clock->advance(10s);
    EXPECT_EQ(h.reducedAt("frameTick").size(), frames.size());
    EXPECT_EQ(h.renders.size(), rendersAfterStop);
    EXPECT_EQ(store->runningEffectCount(), 0u);
    // The last frame still drew its picture: the pointer, no pest.
    ASSERT_FALSE(h.renders.empty());
    EXPECT_TRUE(h.renders.back().cursor);
    EXPECT_TRUE(h.renders.back().pests.empty());
    store->skipReceivedActions();
}

// A hide shorter than the visibility poll is seen only by a frame's sample.
// The game must not stay paused once the pointer is back.
TEST(WraithlyFeatureStore, BriefHideSeenOnlyByAFrameDoesNotLeaveTheGamePaused) {
    Harness h;
    auto store = h.makeStore();
    store->setExhaustive(false);
    store->send(Action::AppDidLaunch{});
    store->send(Action::DebugAddItemButtonTapped{});
    h.clock->advance(frame * 3);
    ASSERT_TRUE(store->state().isFrameLoopRunning);

    h.sampleVisible = false;
    h.clock->advance(frame);
    h.sampleVisible = true;
    h.clock->advance(500ms);

    EXPECT_TRUE(store->state().isCursorVisible);
    EXPECT_TRUE(store->state().isFrameLoopRunning);
    EXPECT_FALSE(h.hauntingContinuous->isPaused());
    EXPECT_EQ(h.visibility.made, 2);
    EXPECT_EQ(h.pauses, (std::vector<bool>{true, false}));
    const std::size_t frames = h.reducedAt("frameTick").size();
    h.clock->advance(frame * 10);
    EXPECT_EQ(h.reducedAt("frameTick").size(), frames + 10);

    // A hide the poll does see: paused until the poll sees the pointer again.
    h.sampleVisible = false;
    h.polledVisible = false;
    h.visibility.yield(false);
    h.clock->advance(frame * 2);
    EXPECT_FALSE(store->state().isCursorVisible);
    EXPECT_TRUE(h.hauntingContinuous->isPaused());
    h.sampleVisible = true;
    h.polledVisible = true;
    h.visibility.yield(true);
    h.clock->advance(frame * 2);
    EXPECT_TRUE(store->state().isCursorVisible);
    EXPECT_FALSE(h.hauntingContinuous->isPaused());
    EXPECT_TRUE(store->state().isFrameLoopRunning);

    store->skipReceivedActions();
    store->skipInFlightEffects();
}

TEST(WraithlyFeatureStore, SpawnTimerDelayFollowsFrequencyAndJitter) {
    struct Case {
        SpawnFrequency frequency;
        double jitter;
        double delay;
    };
    const Case cases[] = {
        {SpawnFrequency::possessed, 0.5, 60},   {SpawnFrequency::possessed, 0, 45},
        {SpawnFrequency::possessed, 1, 75},     {SpawnFrequency::haunted, 0.5, 90},
        {SpawnFrequency::poltergeist, 2, 37.5}, {SpawnFrequency::ghostTown, -1, 225},
        {SpawnFrequency::eerie, 0.25, 157.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.frequency)) + " jitter " + std::to_string(c.jitter));
        Harness h;
        h.jitter = c.jitter;
        auto store = h.makeStore();
        store->setExhaustive(false);
        store->send(Action::FrequencySelected{c.frequency});
        h.clock->advance(fromSeconds(c.delay) - 1ms);
        EXPECT_TRUE(h.reducedAt("spawnTimerElapsed").empty());
        h.clock->advance(1ms);
        EXPECT_EQ(h.reducedAt("spawnTimerElapsed"), std::vector<Duration>{fromSeconds(c.delay)});
        // The elapsed timer starts the next one and prepares a spawn.
        EXPECT_EQ(store->state().swarm.pests.size(), 1u);
        store->skipReceivedActions();
        store->skipInFlightEffects();
    }
}

TEST(WraithlyFeatureStore, ChoosingAFrequencyStoresItAndRestartsBothCountdowns) {
    Harness h;
    auto store = h.makeStore();
    store->setExhaustive(false);

    store->send(Action::FrequencySelected{SpawnFrequency::eerie});
    store->receive<Action::PowerUps>([](State& s) { s.powerUps.frequency = SpawnFrequency::eerie; });
    EXPECT_EQ(h.settings->value("spawnFrequency"), SettingValue{std::string("eerie")});

    // The same frequency again: stored again, both countdowns start over.
    h.clock->advance(10s);
    h.settings->remove("spawnFrequency");
    store->send(Action::FrequencySelected{SpawnFrequency::eerie});
    store->receive<Action::PowerUps>();
    EXPECT_EQ(h.settings->value("spawnFrequency"), SettingValue{std::string("eerie")});

    h.clock->advance(180s - 1ms);
    EXPECT_TRUE(h.reducedAt("spawnTimerElapsed").empty());
    h.clock->advance(1ms);
    EXPECT_EQ(h.reducedAt("spawnTimerElapsed"), std::vector<Duration>{190s});

    // The award timer: 540 s under eerie, from the second choice.
    h.clock->advance(550s - h.clock->now().sinceOrigin - 1ms);
    EXPECT_TRUE(h.reducedAt("powerUps.awardTimerElapsed").empty());
    h.clock->advance(1ms);
    EXPECT_EQ(h.reducedAt("powerUps.awardTimerElapsed"), std::vector<Duration>{550s});
    EXPECT_EQ(store->state().powerUps.availablePowerUps, std::set<PowerUp>{PowerUp::shield});

    store->skipReceivedActions();
    store->skipInFlightEffects();
}

TEST(WraithlyFeatureStore, PausingHoldsSpawnMinuteAndAwardTimersButNotTheDayBoundary) {
    Harness h;
    auto store = h.makeStore();
    store->setExhaustive(false);

    store->send(Action::FrequencySelected{SpawnFrequency::possessed});  // spawn in 60 s, award in 180 s
    store->send(Action::DebugAddItemButtonTapped{});                    // challenge, minute and day timers
    ASSERT_TRUE(store->state().challenge.active);
    h.clock->advance(30s);
    store->send(Action::CursorVisibilityChanged{false});
    EXPECT_FALSE(store->state().isFrameLoopRunning);

    h.clock->advance(43'200s);
    EXPECT_TRUE(h.reducedAt("spawnTimerElapsed").empty());
    EXPECT_TRUE(h.reducedAt("challengeMinuteElapsed").empty());
    EXPECT_TRUE(h.reducedAt("powerUps.awardTimerElapsed").empty());
    // The boundary timer runs on the plain clock: midnight, 12 h after the noon start.
    EXPECT_EQ(h.reducedAt("dayBoundaryTimerElapsed"), std::vector<Duration>{43'200s});
    ASSERT_FALSE(h.reducedAt("frameTick").empty());
    EXPECT_LE(h.reducedAt("frameTick").back(), 30s);
    EXPECT_DOUBLE_EQ(*store->state().challenge.active->pausedAt, noon + 30);

    const Duration resumedAt = h.clock->now().sinceOrigin;
    store->send(Action::CursorVisibilityChanged{true});
    EXPECT_DOUBLE_EQ(store->state().challenge.active->pausedDuration, seconds(resumedAt) - 30);
    h.clock->advance(30s);
    // Both continue with the time that was left.
    EXPECT_EQ(h.reducedAt("spawnTimerElapsed"), std::vector<Duration>{resumedAt + 30s});
    EXPECT_EQ(h.reducedAt("challengeMinuteElapsed"), std::vector<Duration>{resumedAt + 30s});
    // One or two pests, depending on whether the spawn due at the same instant came first.
    EXPECT_GE(store->state().challenge.active->scoreUnits, 1);
    EXPECT_LE(store->state().challenge.active->scoreUnits, 2);

    store->skipReceivedActions();
    store->skipInFlightEffects();
}

TEST(WraithlyFeatureStore, DayBoundaryTimerFiresAtMidnightAndAimsAtTheNextOne) {
    Harness h;
    const Date midnight = 19'701 * 86'400.0;
    h.startDate = midnight - 30;
    State state = h.makeState();
    state.challenge.start(midnight - 3'600, 2);
    state.challenge.active->scoreUnits = 50;
    auto store = h.makeStore(state);
    store->setExhaustive(false);

    store->send(Action::SystemTimeChanged{});
    h.clock->advance(30s);
    EXPECT_EQ(h.reducedAt("dayBoundaryTimerElapsed"), std::vector<Duration>{30s});
    EXPECT_EQ(store->state().challenge.active->scoreUnits, 0);
    h.clock->advance(86'400s);
    EXPECT_EQ(h.reducedAt("dayBoundaryTimerElapsed"), (std::vector<Duration>{30s, 86'430s}));

    // The stop cancels it.
    store->send(Action::StopChallengeButtonTapped{});
    h.clock->advance(2 * 86'400s);
    EXPECT_EQ(h.reducedAt("dayBoundaryTimerElapsed").size(), 2u);
    EXPECT_EQ(store->runningEffectCount(), 0u);
    store->skipReceivedActions();
}

TEST(WraithlyFeatureStore, MenuCommandsCallTheirEndpointOnceAndSendNothingBack) {
    struct Case {
        Action action;
        std::string call;
    };
    const Case cases[] = {
        {Action::AboutButtonTapped{}, "showAbout"},
        {Action::CheckForUpdatesButtonTapped{}, "checkForUpdates"},
        {Action::HowToPlayButtonTapped{}, "showHowToPlay"},
        {Action::QuitButtonTapped{}, "quit"},
        {Action::SupportButtonTapped{}, "openURL " + supportURL().string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Harness h;
        auto store = h.makeStore();
        store->send(c.action);
        EXPECT_EQ(h.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(store->receivedCount(), 0u);
        EXPECT_EQ(store->runningEffectCount(), 0u);
        if (c.call == "showHowToPlay") {
            ASSERT_EQ(h.howToPlaySettingStores.size(), 1u);
            EXPECT_EQ(h.howToPlaySettingStores[0], h.settings);
        }
    }
    EXPECT_EQ(supportURL().fragment(), "support");
}

TEST(WraithlyFeatureStore, FrameTimerDropsMissedTicksAndKeepsItsGrid) {
    Harness h;
    State state = h.makeState();
    state.cursorSample = h.currentSample();
    state.powerUps.activePowerUps[PowerUp::shield] = Dependencies::incrementingUUID(1);
    auto store = h.makeStore(state);
    store->setExhaustive(false);

    store->send(Action::PowerUps{PowerUpsAction::Delegate{}});
    EXPECT_TRUE(store->state().isFrameLoopRunning);
    h.clock->advance(frame);
    EXPECT_EQ(h.reducedAt("frameTick"), std::vector<Duration>{frame});

    // The main loop is blocked for five intervals: the missed ticks are not sent as a burst.
    h.clock->stall(frame * 5 + 1000ns);
    const auto afterStall = h.reducedAt("frameTick");
    EXPECT_GE(afterStall.size(), 2u);
    EXPECT_LE(afterStall.size(), 3u);
    EXPECT_EQ(afterStall.back(), frame * 6 + 1000ns);
    h.clock->advance(frame - 1000ns);
    EXPECT_EQ(h.reducedAt("frameTick").back(), frame * 7);
    h.clock->advance(frame);
    EXPECT_EQ(h.reducedAt("frameTick").back(), frame * 8);

    store->skipReceivedActions();
    store->skipInFlightEffects();
}

TEST(WraithlyFeatureStore, ShieldWithoutPestsAnimatesUntilItsRampIsDown) {
    Harness h;
    State state = h.makeState();
    state.powerUps.availablePowerUps.insert(PowerUp::shield);
    auto store = h.makeStore(state);
    store->setExhaustive(false);

    store->send(Action::PowerUps{PowerUpsAction::PowerUpButtonTapped{PowerUp::shield}});
    store->receive([](const Action& a) { return actionName(a) == "powerUps.delegate"; },
                   [](State& s) { s.isFrameLoopRunning = true; });
    h.clock->advance(1s);
    EXPECT_DOUBLE_EQ(store->state().shieldTransition.progress, 1);
    EXPECT_DOUBLE_EQ(h.renders.back().shieldRadius, 133);

    // Expiry after 30 s of un-paused time under possessed; then 0.6 s of ramp down.
    h.clock->advance(29s);
    EXPECT_TRUE(store->state().powerUps.activePowerUps.empty());
    EXPECT_TRUE(store->state().isFrameLoopRunning);
    h.clock->advance(1s);
    EXPECT_FALSE(store->state().isFrameLoopRunning);
    EXPECT_EQ(store->state().shieldTransition.progress, 0);
    EXPECT_EQ(h.renders.back().shieldRadius, 0);
    EXPECT_EQ(store->runningEffectCount(), 0u);
    store->skipReceivedActions();
}

}  // namespace
}  // namespace wraithly::test_support
