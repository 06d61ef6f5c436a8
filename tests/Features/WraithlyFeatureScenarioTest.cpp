// One long game on the test clock: launch, spawns, the full swarm, a shake,
// a shield and a freeze, an idle period, a hidden pointer, a new day and the
// stop with its certificate.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "WraithlyFeatureFixture.hpp"

namespace wraithly::test_support {
namespace {

constexpr Duration frame = Feature::frameInterval;
constexpr Date midnight = 19'701 * 86'400.0;

class WraithlyFeatureScenario : public ::testing::Test {
protected:
    Harness h;
    std::unique_ptr<Store> store;
    bool shaking = false;
    std::size_t checkedFrames = 0;
    double nearestMargin = INFINITY;
    std::vector<std::int64_t> scoresAtDayBoundary;

    void SetUp() override {
        // The calendar day ends 600 s into the game.
        h.startDate = midnight - 600;
        h.settings->setValue("spawnFrequency", std::string("poltergeist"));
        h.environment = SpawnEnvironment::make({Rect{200, 150, 600, 400}, Rect{1150, 480, 520, 380}}, display);

        auto random = std::make_shared<std::mt19937_64>(20'251'031);
        h.spawnSpec = [random](UUID id) {
            std::uniform_real_distribution<double> unit(0, 1);
            Pest::SpawnSpec spec = RandomClient::placeholderSpawnSpec(id);
            spec.entranceRandomness =
                EntranceRandomness{unit(*random), unit(*random), (*random)(), unit(*random), unit(*random)};
            spec.angularVelocity = -240 + 480 * unit(*random);
            spec.fallHorizontalVelocity = -80 + 160 * unit(*random);
            spec.followRate = 6 + 6 * unit(*random);
            return spec;
        };
        // Offers: the shield first, then the freeze.
        auto offers = std::make_shared<int>(0);
        h.powerUpChoice = [offers](const std::vector<PowerUp>& candidates) -> std::optional<PowerUp> {
            const PowerUp wanted = (*offers)++ == 0 ? PowerUp::shield : PowerUp::freeze;
            if (std::find(candidates.begin(), candidates.end(), wanted) != candidates.end()) return wanted;
            return std::nullopt;
        };
        // The pointer circles slowly; while shaking it jumps 60 points back and forth every frame.
        h.path = [this](double t) {
            Point p{centre.x + 220 * std::cos(0.5 * t), centre.y + 160 * std::sin(0.5 * t)};
            if (shaking && std::llround(t / seconds(frame)) % 2 == 1) p.x += 60;
            return p;
        };
        // After every accepted frame no pest is nearer the pointer than the exclusion radius.
        h.afterReduce = [this](const Action& action, const State& state) {
            if (const auto* tick = std::get_if<Action::FrameTick>(&action.base())) {
                if (state.cursorSample != tick->sample) return;
                ++checkedFrames;
                const double margin = nearestPestDistance(state, tick->sample.position) - state.exclusionRadius();
                nearestMargin = std::min(nearestMargin, margin);
            }
            if (std::holds_alternative<Action::DayBoundaryTimerElapsed>(action.base()) && state.challenge.active) {
                scoresAtDayBoundary.push_back(state.challenge.active->scoreUnits);
            }
        };
        store = h.makeStore();
        store->setExhaustive(false);
    }

    void TearDown() override {
        store->skipReceivedActions();
        store.reset();
    }

    double now() const { return h.now(); }
    const State& state() const { return store->state(); }

    // Lets `count` seconds pass, the user moving the pointer every second when `active`.
    void play(int count, bool active) {
        for (int i = 0; i < count; ++i) {
            if (active) h.activity.yield(Unit{});
            h.clock->advance(1s);
            store->skipReceivedActions();
        }
    }
    void playUntil(double t, bool active) { play(static_cast<int>(std::lround(t - now())), active); }

    std::size_t reducedBetween(const std::string& name, double from, double to) const {
        std::size_t n = 0;
        for (Duration at : h.reducedAt(name)) {
            if (seconds(at) > from && seconds(at) < to) ++n;
        }
        return n;
    }
};

TEST_F(WraithlyFeatureScenario, OneGameFromLaunchToCertificate) {
    store->send(Action::AppDidLaunch{});

    // Spawns every 30 s under poltergeist (jitter 0.5); the first one starts the challenge.
    playUntil(95, true);
    EXPECT_EQ(h.reducedAt("spawnPrepared"), (std::vector<Duration>{30s, 60s, 90s}));
    ASSERT_TRUE(state().challenge.active);
    EXPECT_EQ(state().challenge.active->startedAt, h.startDate + 30);
    EXPECT_EQ(state().swarm.pests.size(), 3u);
    EXPECT_TRUE(state().isFrameLoopRunning);
    EXPECT_EQ(state().powerUps.availablePowerUps, std::set<PowerUp>{PowerUp::shield});

    // The swarm fills up to 64 pests and no further.
    for (int i = 0; i < 70; ++i) store->send(Action::DebugAddItemButtonTapped{});
    EXPECT_EQ(state().swarm.pests.size(), 64u);
    EXPECT_EQ(state().challenge.active->peakEmojiCount, 64);
    playUntil(98, true);
    EXPECT_EQ(state().swarm.activeCount(), 64);

    // A shake drops the whole swarm; the challenge is not touched.
    const ChallengeState beforeShake = state().challenge;
    shaking = true;
    h.clock->advance(300ms);
    shaking = false;
    EXPECT_EQ(state().swarm.activeCount(), 0);
    EXPECT_EQ(state().challenge, beforeShake);
    h.clock->advance(700ms);
    playUntil(101, true);
    EXPECT_TRUE(state().swarm.pests.empty());

    // The shield: the circle grows to 133 points while it runs (15 s under poltergeist).
    store->send(Action::PowerUps{PowerUpsAction::PowerUpButtonTapped{PowerUp::shield}});
    playUntil(102, true);
    EXPECT_DOUBLE_EQ(state().exclusionRadius(), 133);
    EXPECT_TRUE(state().isShieldActive());
    playUntil(117, true);
    EXPECT_FALSE(state().isShieldActive());
    EXPECT_EQ(state().shieldTransition.progress, 0);
    EXPECT_DOUBLE_EQ(state().exclusionRadius(), 40);

    // The freeze, offered at 180 s: the formation is held at the pointer and carried along.
    playUntil(185, true);
    ASSERT_EQ(state().powerUps.availablePowerUps, std::set<PowerUp>{PowerUp::freeze});
    ASSERT_GT(state().swarm.activeCount(), 0);
    store->send(Action::PowerUps{PowerUpsAction::PowerUpButtonTapped{PowerUp::freeze}});
    EXPECT_EQ(state().swarm.frozenCursorPosition, state().cursorSample->position);
    playUntil(190, true);
    EXPECT_EQ(state().swarm.frozenCursorPosition, state().cursorSample->position);
    playUntil(201, true);
    EXPECT_FALSE(state().isFreezeActive());
    EXPECT_FALSE(state().swarm.frozenCursorPosition);

    // The user goes idle: 120 s after the last activity the game stops,
    // with the swarm still drawn where it stood.
    playUntil(205, true);
    const double lastActivity = now() - 1;
    playUntil(400, false);
    EXPECT_EQ(h.reducedAt("inactivityTimerElapsed"), std::vector<Duration>{fromSeconds(lastActivity + 120)});
    EXPECT_TRUE(state().isInactive);
    EXPECT_FALSE(state().isFrameLoopRunning);
    EXPECT_TRUE(h.hauntingContinuous->isPaused());
    EXPECT_EQ(state().challenge.active->pausedAt, h.startDate + lastActivity + 120);
    EXPECT_EQ(reducedBetween("frameTick", lastActivity + 120.001, 400), 0u);
    EXPECT_EQ(reducedBetween("spawnPrepared", lastActivity + 120, 400), 0u);
    EXPECT_EQ(reducedBetween("challengeMinuteElapsed", lastActivity + 120, 400), 0u);
    ASSERT_FALSE(h.renders.empty());
    EXPECT_EQ(h.renders.back().pests, state().swarm.pests);
    EXPECT_FALSE(h.renders.back().pests.empty());

    // Back: everything runs on.
    play(1, true);
    EXPECT_FALSE(state().isInactive);
    EXPECT_TRUE(state().isFrameLoopRunning);
    playUntil(430, true);

    // The pointer hides: blank overlay, paused; it shows again a minute later.
    h.sampleVisible = false;
    h.polledVisible = false;
    h.visibility.yield(false);
    playUntil(490, true);
    EXPECT_FALSE(state().isCursorVisible);
    EXPECT_EQ(h.renders.back(), OverlaySnapshot::empty());
    EXPECT_EQ(reducedBetween("frameTick", 430.001, 490), 0u);
    EXPECT_EQ(reducedBetween("spawnPrepared", 430, 490), 0u);
    h.sampleVisible = true;
    h.polledVisible = true;
    h.visibility.yield(true);
    play(1, true);
    EXPECT_TRUE(state().isCursorVisible);
    EXPECT_TRUE(state().isFrameLoopRunning);

    // Midnight: the score starts again from zero, the peak and the elapsed time run on.
    playUntil(599, true);
    const std::int64_t scoreBeforeMidnight = state().challenge.active->scoreUnits;
    EXPECT_GT(scoreBeforeMidnight, 0);
    playUntil(601, true);
    EXPECT_EQ(scoresAtDayBoundary, std::vector<std::int64_t>{0});
    EXPECT_EQ(h.reducedAt("dayBoundaryTimerElapsed"), std::vector<Duration>{600s});
    EXPECT_EQ(state().challenge.active->peakEmojiCount, 64);

    // The stop: the swarm falls, the certificate shows the result.
    playUntil(700, true);
    const ActiveChallenge running = *state().challenge.active;
    store->send(Action::StopChallengeButtonTapped{});
    ASSERT_EQ(h.certificates.size(), 1u);
    const ChallengeResult& result = h.certificates[0];
    EXPECT_EQ(state().challenge.latestResult, result);
    EXPECT_FALSE(state().challenge.active);
    EXPECT_EQ(result.startedAt, h.startDate + 30);
    EXPECT_EQ(result.completedAt, h.startDate + 700);
    EXPECT_EQ(result.peakEmojiCount, 64);
    EXPECT_EQ(result.scoreUnits, running.scoreUnits);
    EXPECT_DOUBLE_EQ(result.pausedDuration, (400 - (lastActivity + 120)) + (490 - 430));
    EXPECT_EQ(state().swarm.activeCount(), 0);

    // No more challenge minutes; the next pest starts a new challenge.
    playUntil(731, true);
    EXPECT_EQ(reducedBetween("challengeMinuteElapsed", 700, 731), 0u);
    EXPECT_TRUE(state().challenge.active);
    EXPECT_GE(state().challenge.active->startedAt, h.startDate + 700);
    EXPECT_EQ(state().challenge.latestResult, result);

    store->send(Action::AppWillTerminate{});
    h.clock->advance(1s);
    EXPECT_EQ(store->runningEffectCount(), 0u);
    EXPECT_FALSE(state().challenge.active);
    EXPECT_FALSE(state().challenge.latestResult);

    // Thousands of frames, none with a pest inside the circle kept free.
    EXPECT_GT(checkedFrames, 30'000u);
    EXPECT_GE(nearestMargin, -1e-9);
}

}  // namespace
}  // namespace wraithly::test_support
