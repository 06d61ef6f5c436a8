// The root reducer called directly: the state it leaves and the shape of the
// effect it returns.
#include <gtest/gtest.h>

#include "WraithlyFeatureFixture.hpp"

namespace wraithly::test_support {
namespace {

// Each test gets a Harness `h` and a Feature built from its dependencies, and calls the reducer
// directly with no store, so effects come back as values that are described or run by hand instead
// of being run. Tests move the date by setting `h.startDate`, which the `now` client reads on
// every call.
class WraithlyFeatureReducer : public ::testing::Test {
protected:
    // Declared before `feature` so that it is constructed first, because members are initialised
    // in declaration order and `feature`'s initialiser calls `h.feature()`.
    Harness h;
    Feature feature = h.feature();

    Effect<Action> reduce(State& state, Action action) { return feature.reduce(state, action); }
};

// The four starting situations of the pause table, set up at the top of the row loop: running is
// visible, active and looping; idle is visible but inactive; hidden is invisible but active;
// hidden while idle is invisible and inactive.
enum class From { running, idle, hidden, hiddenIdle };
// The four actions a row can apply: hide and show are visibility changes, activity is detected
// pointer activity, inactivity is the inactivity timer firing.
enum class Act { hide, show, activity, inactivity };

// One row of the pause table: the visibility and inactivity flags expected after the action, the
// `setPaused` calls the haunting clock must get, the described effect, and which render the plain
// runs must produce.
struct PauseRow {
    From from;
    Act act;
    bool visibleAfter;
    bool inactiveAfter;
    std::vector<bool> pauseCalls;
    std::string effect;
    // None: no render; true: the empty picture; false: the full one.
    std::optional<bool> emptyRender;
};

// Gives SCOPED_TRACE a readable label, so a failing row reports, for example, "hidden while idle +
// show". The trailing return covers values outside the enumerators.
const char* name(From from) {
    switch (from) {
    case From::running: return "running";
    case From::idle: return "idle";
    case From::hidden: return "hidden";
    case From::hiddenIdle: return "hidden while idle";
    }
    return "";
}
const char* name(Act act) {
    switch (act) {
    case Act::hide: return "hide";
    case Act::show: return "show";
    case Act::activity: return "activity";
    case Act::inactivity: return "inactivity";
    }
    return "";
}

// Every row starts from three pests, a sample, a frame time and a shake sample, applies one
// action, and then checks the state flags, the haunting clocks, the effect's shape and what its
// plain runs render.
TEST_F(WraithlyFeatureReducer, PauseStateMachine) {
    // The effect of plain activity while running: only the inactivity timer is started afresh
    // under its id. A row with this effect is not a transition.
    const std::string restart = "inactivityTimer:run";
    // Example, idle + activity: the pointer stays visible, inactivity ends, the clock gets one
    // `setPaused(false)`, the timer restarts, the loop starts, and the render shows the full
    // picture. Rows that keep the pause as it is, such as hidden + activity, return "none".
    const PauseRow rows[] = {
        {From::running, Act::hide, false, false, {true}, "[cancel(inactivityTimer), [run, cancel(frameLoop)]]", true},
        {From::running, Act::inactivity, true, true, {true}, "[run, cancel(frameLoop)]", false},
        {From::running, Act::activity, true, false, {}, restart, std::nullopt},
        {From::running, Act::show, true, false, {}, "none", std::nullopt},
        {From::idle, Act::activity, true, false, {false}, "[" + restart + ", [run, frameLoop:run]]", false},
        {From::idle, Act::hide, false, true, {}, "[cancel(inactivityTimer), run]", true},
        {From::idle, Act::inactivity, true, true, {}, "none", std::nullopt},
        {From::idle, Act::show, true, true, {}, "none", std::nullopt},
        {From::hidden, Act::show, true, false, {false}, "[" + restart + ", [run, frameLoop:run]]", false},
        {From::hidden, Act::activity, false, false, {}, "none", std::nullopt},
        {From::hidden, Act::inactivity, false, false, {}, "none", std::nullopt},
        {From::hidden, Act::hide, false, false, {}, "none", std::nullopt},
        {From::hiddenIdle, Act::show, true, false, {false}, "[" + restart + ", [run, frameLoop:run]]", false},
        {From::hiddenIdle, Act::activity, false, true, {}, "none", std::nullopt},
    };
    // Each row builds its own Harness instead of using `h`, so recorded pauses, renders and clock
    // state cannot leak from one row into the next.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(name(row.from)) + " + " + name(row.act));
        Harness harness;
        Feature f = harness.feature();
        State state = harness.makeState();
        const CursorSample sample = harness.currentSample();
        // These fields are filled so that a transition can be seen clearing them and a
        // non-transition can be seen leaving them alone.
        addPests(state, 3, sample);
        state.cursorSample = sample;
        state.lastFrameTimestamp = 5.0;
        state.shakeDetector.samples.push_back(sample);
        state.isCursorVisible = row.from == From::running || row.from == From::idle;
        state.isInactive = row.from == From::idle || row.from == From::hiddenIdle;
        state.isFrameLoopRunning = row.from == From::running;
        // Every non-running start has the haunting clocks paused, as the app would. The record is
        // then cleared so that only the calls made by the reducer are compared.
        if (row.from != From::running) harness.dependencies.hauntingClock.setPaused(true);
        harness.pauses.clear();
        // Kept for the rows without a transition, which must leave the state exactly as it was.
        const State before = state;

        // Activity is the default, and the three ifs replace it for the other acts.
        Action action = Action::CursorActivityDetected{};
        if (row.act == Act::hide) action = Action::CursorVisibilityChanged{false};
        if (row.act == Act::show) action = Action::CursorVisibilityChanged{true};
        if (row.act == Act::inactivity) action = Action::InactivityTimerElapsed{};
        const auto effect = f.reduce(state, action);

        EXPECT_EQ(describe(effect), row.effect);
        EXPECT_EQ(state.isCursorVisible, row.visibleAfter);
        EXPECT_EQ(state.isInactive, row.inactiveAfter);
        EXPECT_EQ(harness.pauses, row.pauseCalls);
        // Both haunting clocks must end up paused exactly when the pointer is hidden or the user
        // is inactive. This holds whether the reducer called `setPaused` or, as in hidden +
        // activity, left the clock as it was.
        EXPECT_EQ(harness.hauntingContinuous->isPaused(), !row.visibleAfter || row.inactiveAfter);
        EXPECT_EQ(harness.hauntingSuspending->isPaused(), !row.visibleAfter || row.inactiveAfter);

        // Any effect other than "none" or the plain timer restart counts as a pause or resume
        // transition.
        const bool transition = row.effect != "none" && row.effect != restart;
        if (transition) {
            // Every pause transition clears the frame time and the shake samples.
            EXPECT_FALSE(state.lastFrameTimestamp);
            EXPECT_TRUE(state.shakeDetector.samples.empty());
            // After a transition the loop flag must agree with the state's own rule for needing
            // the loop, whichever way the transition went.
            EXPECT_EQ(state.isFrameLoopRunning, state.needsFrameLoop());
        } else {
            EXPECT_EQ(state, before);
        }

        // Only plain runs are started. The cancellable bodies such as `frameLoop:run` stay idle,
        // so any render seen here comes from the transition's own run.
        harness.runPlainBodies(effect);
        // Going hidden draws the empty picture; pausing for an idle user or resuming draws the
        // full one with the three seeded pests.
        if (row.emptyRender) {
            ASSERT_EQ(harness.renders.size(), 1u);
            EXPECT_EQ(harness.renders[0] == OverlaySnapshot::empty(), *row.emptyRender);
            if (!*row.emptyRender) {
                EXPECT_EQ(harness.renders[0].pests.size(), 3u);
            }
        } else {
            EXPECT_TRUE(harness.renders.empty());
        }
    }
}

// Launching only describes work and leaves the state as it was. The single client call made during
// reduction is the jitter draw for the first spawn delay.
TEST_F(WraithlyFeatureReducer, LaunchReturnsItsTenEffectsInOrder) {
    State state = h.makeState();
    const State before = state;
    const auto effect = reduce(state, Action::AppDidLaunch{});
    EXPECT_EQ(describe(effect),
              "[send(powerUps.start), run, run, inactivityTimer:run, cursorActivity:run, spawnTimer:run, "
              "cursorVisibility:run, systemTimeObservation:run, run, run]");
    EXPECT_EQ(state, before);
    // The spawn delay's jitter is drawn while the reducer runs.
    EXPECT_EQ(h.calls, std::vector<std::string>{"jitter"});

    // The setting is changed on the store after the state was made, and the next launch still sees
    // it. The panel's slot becomes "none" rather than disappearing, so the merge keeps ten entries
    // at fixed positions.
    h.settings->setValue("showHowToPlayAtLaunch", false);
    const auto withoutPanel = reduce(state, Action::AppDidLaunch{});
    const auto& merged = std::get<Effect<Action>::Merge>(withoutPanel.form()).effects;
    ASSERT_EQ(merged.size(), 10u);
    EXPECT_TRUE(merged[9].isNone());
}

// Termination must clear every piece of run-time game state, cancel each root identifier, tell the
// child to stop, and stop the overlay. It must not present a certificate for the active challenge.
TEST_F(WraithlyFeatureReducer, TerminationResetsTheGameAndCancelsEveryIdentifier) {
    State state = h.makeState();
    const CursorSample sample = h.currentSample();
    addPests(state, 2, sample);
    state.cursorSample = sample;
    // Start, stop and start again, so the challenge has both a latest result and an active run.
    // Both are wiped, because `expected.challenge` is the default ChallengeState.
    state.challenge.start(noon - 600, 2);
    state.challenge.stop(noon - 300);
    state.challenge.start(noon - 100, 2);
    state.isFrameLoopRunning = true;
    state.isInactive = true;
    state.lastFrameTimestamp = 3;
    state.shieldTransition.progress = 0.7;
    // The power-ups are left to the child through `send(powerUps.stop)`, so `expected` keeps this
    // entry unchanged.
    state.powerUps.activePowerUps[PowerUp::shield] = Dependencies::incrementingUUID(9);
    h.dependencies.hauntingClock.setPaused(true);
    h.pauses.clear();

    State expected = state;
    expected.challenge = ChallengeState{};
    expected.isFrameLoopRunning = false;
    expected.isInactive = false;
    expected.lastFrameTimestamp.reset();
    expected.shieldTransition.progress = 0;

    const auto effect = reduce(state, Action::AppWillTerminate{});
    EXPECT_EQ(describe(effect),
              "[send(powerUps.stop), cancel(challengeTimer), cancel(cursorActivity), cancel(cursorVisibility), "
              "cancel(dayBoundaryTimer), cancel(frameLoop), cancel(inactivityTimer), cancel(spawnTimer), "
              "cancel(systemTimeObservation), run]");
    EXPECT_EQ(state, expected);
    // The haunting clock runs again before any effect does.
    EXPECT_EQ(h.pauses, std::vector<bool>{false});
    EXPECT_FALSE(h.hauntingContinuous->isPaused());
    h.runPlainBodies(effect);
    EXPECT_EQ(h.calls, std::vector<std::string>{"overlayStop"});
    EXPECT_TRUE(h.certificates.empty());
}

// A power-up action is reduced by the child first. The root passes the child's effect through as
// it is and reacts only to the child's delegate notice.
TEST_F(WraithlyFeatureReducer, PowerUpActionsRunTheChildFirstAndOnlyTheDelegateReachesTheRoot) {
    State state = h.makeState();
    state.powerUps.availablePowerUps.insert(PowerUp::fade);

    // Taken offer: the child's effect alone (notice, then the expiry timer under the child's own id).
    const auto tapped = reduce(state, Action::PowerUps{PowerUpsAction::PowerUpButtonTapped{PowerUp::fade}});
    // The child's effect alone: a delegate notice followed by the fade's expiry timer under the
    // child's expiration id.
    EXPECT_EQ(describe(tapped), "[send(powerUps.delegate), expirationFade:run]");
    EXPECT_TRUE(state.powerUps.activePowerUps.contains(PowerUp::fade));
    EXPECT_TRUE(state.powerUps.availablePowerUps.empty());

    // An action of another case leaves the power-ups alone.
    const auto powerUpsBefore = state.powerUps;
    reduce(state, Action::DebugAddItemButtonTapped{});
    EXPECT_EQ(state.powerUps, powerUpsBefore);

    // The delegate notice: the child adds nothing, the root syncs (render only: nothing to animate).
    const auto notice = reduce(state, Action::PowerUps{PowerUpsAction::Delegate{}});
    EXPECT_EQ(describe(notice), "run");
}

// A shield notice starts the loop because the shield animates. A freeze notice pins the frozen
// pointer position to the current sample, but only while the user is active.
TEST_F(WraithlyFeatureReducer, ShieldNoticeStartsTheLoopAndFreezeNoticeFreezesAtTheSample) {
    State state = h.makeState();
    const CursorSample sample = h.sampleAt({300, 200});
    state.cursorSample = sample;
    state.powerUps.activePowerUps[PowerUp::shield] = Dependencies::incrementingUUID(1);
    EXPECT_EQ(describe(reduce(state, Action::PowerUps{PowerUpsAction::Delegate{}})), "[run, frameLoop:run]");
    EXPECT_TRUE(state.isFrameLoopRunning);

    // The loop is already running from the shield, so the freeze notice adds only the render.
    state.powerUps.activePowerUps[PowerUp::freeze] = Dependencies::incrementingUUID(2);
    EXPECT_EQ(describe(reduce(state, Action::PowerUps{PowerUpsAction::Delegate{}})), "run");
    EXPECT_EQ(state.swarm.frozenCursorPosition, Point(300, 200));

    // While idle the freeze waits for the first frame after the resume.
    State idle = h.makeState();
    idle.cursorSample = sample;
    idle.isInactive = true;
    idle.powerUps.activePowerUps[PowerUp::freeze] = Dependencies::incrementingUUID(3);
    // While idle the frozen position stays empty, and it is set on the first frame after resuming.
    EXPECT_EQ(describe(reduce(idle, Action::PowerUps{PowerUpsAction::Delegate{}})), "run");
    EXPECT_FALSE(idle.swarm.frozenCursorPosition);
}

// Frame ticks and prepared spawns are ignored while the game is paused. A hidden sample arriving
// while running does not change the state directly; it turns into a visibility change.
TEST_F(WraithlyFeatureReducer, PointerGuardDropsFramesAndSpawnsWhilePaused) {
    State state = h.makeState();
    addPests(state, 2, h.currentSample());
    state.isFrameLoopRunning = true;

    // `hidden` true gives an invisible, active pointer; false gives a visible but idle user. Both
    // are paused states, and both must reduce to "none" with no state change.
    for (bool hidden : {true, false}) {
        State paused = state;
        paused.isCursorVisible = !hidden;
        paused.isInactive = !hidden;
        const State before = paused;
        EXPECT_EQ(describe(reduce(paused, Action::FrameTick{h.currentSample(), false})), "none");
        EXPECT_EQ(describe(reduce(paused, Action::SpawnPrepared{h.currentSample(), {}, specFor(UUID())})), "none");
        EXPECT_EQ(paused, before);
    }

    // A hidden sample only pauses, and listens to the visibility afresh.
    const State before = state;
    // The visible flag is not flipped here. The sent CursorVisibilityChanged(false) does that when
    // it is reduced, and the visibility listener is restarted under its id so it reports afresh.
    const auto frame = reduce(state, Action::FrameTick{h.sampleAt(centre, false), false});
    EXPECT_EQ(describe(frame), "[send(cursorVisibilityChanged), cursorVisibility:run]");
    const auto& sent =
        std::get<Effect<Action>::SendAction>(std::get<Effect<Action>::Merge>(frame.form()).effects[0].form());
    EXPECT_FALSE(std::get<Action::CursorVisibilityChanged>(sent.action.base()).visible);
    const auto spawn = reduce(state, Action::SpawnPrepared{h.sampleAt(centre, false), {}, specFor(UUID())});
    EXPECT_EQ(describe(spawn), "[send(cursorVisibilityChanged), cursorVisibility:run]");
    EXPECT_EQ(state, before);
}

// With no previous frame time, the first frame steps by a default of 1/60 s. The shield ramps up
// over 0.6 s, so one frame gives (1/60)/0.6 ≈ 0.0278. Later steps are measured from the last
// timestamp.
TEST_F(WraithlyFeatureReducer, FrameStepStartsFromTheFirstFrameDefaultAndPassesOtherStepsOn) {
    State state = h.makeState();
    state.powerUps.activePowerUps[PowerUp::shield] = Dependencies::incrementingUUID(1);
    state.isFrameLoopRunning = true;

    CursorSample sample = h.sampleAt(centre);
    sample.timestamp = 100;
    EXPECT_EQ(describe(reduce(state, Action::FrameTick{sample, true})), "run");
    EXPECT_DOUBLE_EQ(state.shieldTransition.progress, (1.0 / 60) / 0.6);
    EXPECT_EQ(state.lastFrameTimestamp, 100);
    EXPECT_EQ(state.cursorSample, sample);
    // The second field of FrameTick carries the reduce-motion flag into the state on every frame.
    EXPECT_TRUE(state.reduceMotionEnabled);

    sample.timestamp = 100.1;
    reduce(state, Action::FrameTick{sample, false});
    // The second frame is 0.1 s later, so the progress becomes (1/60 + 0.1)/0.6 ≈ 0.194.
    EXPECT_NEAR(state.shieldTransition.progress, (1.0 / 60 + 0.1) / 0.6, 1e-12);

    // An earlier timestamp: the shield does not move, the earlier time is kept.
    const double progress = state.shieldTransition.progress;
    // A timestamp earlier than the last one gives no negative step. The progress holds, but the
    // earlier time is stored as the new last frame time.
    sample.timestamp = 99;
    reduce(state, Action::FrameTick{sample, false});
    EXPECT_EQ(state.shieldTransition.progress, progress);
    EXPECT_EQ(state.lastFrameTimestamp, 99);
    EXPECT_FALSE(state.reduceMotionEnabled);
}

// The shield's progress ramps down to zero while no shield is active. When it reaches zero with no
// pests, that frame renders one last time and stops the loop.
TEST_F(WraithlyFeatureReducer, TheLastFrameWithNothingToAnimateRendersAndStopsTheLoop) {
    State state = h.makeState();
    state.isFrameLoopRunning = true;
    state.lastFrameTimestamp = 10;
    state.shieldTransition.progress = 0.01;  // ramping down, shield gone

    CursorSample sample = h.sampleAt(centre);
    // A 0.001 s step lowers the progress without reaching zero, so the loop keeps running and the
    // effect is only the render.
    sample.timestamp = 10.001;
    EXPECT_EQ(describe(reduce(state, Action::FrameTick{sample, false})), "run");
    EXPECT_TRUE(state.isFrameLoopRunning);

    // A 0.099 s step takes the remaining progress to zero. The loop flag and the frame time are
    // cleared, and the frame loop is cancelled.
    sample.timestamp = 10.1;
    const auto last = reduce(state, Action::FrameTick{sample, false});
    EXPECT_EQ(describe(last), "[run, cancel(frameLoop)]");
    EXPECT_EQ(state.shieldTransition.progress, 0);
    EXPECT_FALSE(state.isFrameLoopRunning);
    EXPECT_FALSE(state.lastFrameTimestamp);
    h.runPlainBodies(last);
    ASSERT_EQ(h.renders.size(), 1u);
    EXPECT_EQ(h.renders[0].cursor, sample);
    EXPECT_EQ(h.renders[0].shieldRadius, 0);
}

// Shaking the pointer drops every pest but keeps them in the swarm as falling pests, leaves the
// challenge untouched, and keeps the loop running so the falls animate.
TEST_F(WraithlyFeatureReducer, ShakeDropsTheSwarmAndNothingElse) {
    for (bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "full motion");
        State state = h.makeState();
        addPests(state, 5, h.currentSample());
        state.isFrameLoopRunning = true;
        state.challenge.start(noon, 5);
        const auto challenge = state.challenge;

        bool dropped = false;
        // The pointer jumps 60 px sideways on every other frame at 60 frames per second. The loop
        // stops as soon as no pest is active, and 20 frames is only a bound on the attempt.
        for (int frame = 0; frame < 20 && !dropped; ++frame) {
            CursorSample sample = h.sampleAt({centre.x + (frame % 2 == 0 ? 0 : 60), centre.y});
            sample.timestamp = 50 + frame / 60.0;
            const auto effect = reduce(state, Action::FrameTick{sample, reduceMotion});
            EXPECT_EQ(describe(effect), "run");
            dropped = state.swarm.activeCount() == 0;
        }
        ASSERT_TRUE(dropped);
        EXPECT_EQ(state.swarm.pests.size(), 5u);
        for (const auto& pest : state.swarm.pests) {
            EXPECT_EQ(pest.phase, Pest::Phase::falling);
            // Under reduce motion the fall has no spin; otherwise each pest spins at its own fall
            // angular velocity.
            EXPECT_EQ(pest.angularVelocity, reduceMotion ? 0 : pest.fallAngularVelocity);
        }
        EXPECT_EQ(state.challenge, challenge);
        EXPECT_TRUE(state.isFrameLoopRunning);
    }
}

// The first pest starts a challenge at the current date, which is `noon` while the clock is at 0,
// with a peak of 1. It also starts the minute timer, the day boundary timer and the loop, and
// clears the frame time so the first frame uses the default step.
TEST_F(WraithlyFeatureReducer, FirstPestStartsTheChallengeItsTimersAndTheLoop) {
    State state = h.makeState();
    const CursorSample sample = h.sampleAt({500, 400});
    const auto effect = reduce(state, Action::SpawnPrepared{sample, {}, specFor(Dependencies::incrementingUUID(1))});
    EXPECT_EQ(describe(effect), "[run, challengeTimer:run, dayBoundaryTimer:run, frameLoop:run]");
    ASSERT_TRUE(state.challenge.active);
    EXPECT_EQ(state.challenge.active->startedAt, noon);
    EXPECT_EQ(state.challenge.active->peakEmojiCount, 1);
    EXPECT_EQ(state.cursorSample, sample);
    EXPECT_TRUE(state.isFrameLoopRunning);
    EXPECT_FALSE(state.lastFrameTimestamp);
    EXPECT_EQ(state.swarm.pests.size(), 1u);

    // With the shield keeping the loop running already: three effects.
    State shielded = h.makeState();
    shielded.powerUps.activePowerUps[PowerUp::shield] = Dependencies::incrementingUUID(2);
    shielded.isFrameLoopRunning = true;
    shielded.lastFrameTimestamp = 4;
    const auto second = reduce(shielded, Action::SpawnPrepared{sample, {}, specFor(Dependencies::incrementingUUID(3))});
    EXPECT_EQ(describe(second), "[run, challengeTimer:run, dayBoundaryTimer:run]");
    EXPECT_EQ(shielded.lastFrameTimestamp, 4);
}

// The swarm holds at most 64 pests. The challenge's peak counts active pests only, and a spawn
// that adds nothing leaves the peak alone.
TEST_F(WraithlyFeatureReducer, SwarmStopsGrowingAtSixtyFourAndThePeakCountsActivePestsOnly) {
    State state = h.makeState();
    const CursorSample sample = h.currentSample();
    addPests(state, 63, sample);
    state.challenge.start(noon - 60, 10);
    state.isFrameLoopRunning = true;

    // 63 + 1 = 64 pests, and the peak is raised from 10 to 64. "[run]" is a merge holding only the
    // render.
    EXPECT_EQ(describe(reduce(state, Action::SpawnPrepared{sample, {}, specFor(Dependencies::incrementingUUID(1))})),
              "[run]");
    EXPECT_EQ(state.swarm.pests.size(), 64u);
    EXPECT_EQ(state.challenge.active->peakEmojiCount, 64);

    // Full: no pest, no peak change, but the sample is taken and the picture drawn.
    state.challenge.active->peakEmojiCount = 20;
    const CursorSample moved = h.sampleAt({700, 300});
    EXPECT_EQ(describe(reduce(state, Action::SpawnPrepared{moved, {}, specFor(Dependencies::incrementingUUID(2))})),
              "[run]");
    EXPECT_EQ(state.swarm.pests.size(), 64u);
    EXPECT_EQ(state.challenge.active->peakEmojiCount, 20);
    EXPECT_EQ(state.cursorSample, moved);

    // Falling pests count neither for the start's peak nor for a raise.
    State afterShake = h.makeState();
    addPests(afterShake, 5, sample);
    afterShake.swarm.dropAll(false);
    afterShake.isFrameLoopRunning = true;
    // With five falling pests and no challenge, this spawn starts one whose peak is 1, not 6. The
    // next spawn raises it to 2.
    reduce(afterShake, Action::SpawnPrepared{sample, {}, specFor(Dependencies::incrementingUUID(3))});
    EXPECT_EQ(afterShake.challenge.active->peakEmojiCount, 1);
    reduce(afterShake, Action::SpawnPrepared{sample, {}, specFor(Dependencies::incrementingUUID(4))});
    EXPECT_EQ(afterShake.challenge.active->peakEmojiCount, 2);
}

// Each minute adds the active pest count to the score, so 10 + 3 = 13, but only while the game
// runs. A day change is checked first, and it zeroes the score even while paused.
TEST_F(WraithlyFeatureReducer, MinuteScoresOnlyWhileRunningButANewDayZeroesTheScoreAlways) {
    State state = h.makeState();
    addPests(state, 3, h.currentSample());
    state.challenge.start(noon - 600, 3);
    state.challenge.active->scoreUnits = 10;

    EXPECT_EQ(describe(reduce(state, Action::ChallengeMinuteElapsed{})), "none");
    EXPECT_EQ(state.challenge.active->scoreUnits, 13);

    state.isCursorVisible = false;
    reduce(state, Action::ChallengeMinuteElapsed{});
    EXPECT_EQ(state.challenge.active->scoreUnits, 13);

    // The next day (the pointer still hidden): zeroed, the peak stays, no minute scored.
    h.startDate = noon + 86'400;
    reduce(state, Action::ChallengeMinuteElapsed{});
    EXPECT_EQ(state.challenge.active->scoreUnits, 0);
    EXPECT_EQ(state.challenge.active->peakEmojiCount, 3);

    // No challenge: nothing happens.
    State idle = h.makeState();
    const State before = idle;
    EXPECT_EQ(describe(reduce(idle, Action::ChallengeMinuteElapsed{})), "none");
    EXPECT_EQ(idle, before);
}

// The boundary timer and a system time change are handled alike. Without a challenge nothing
// happens. With one, the score is zeroed on a new day and the boundary timer is always aimed
// again.
TEST_F(WraithlyFeatureReducer, DayChangesResetTheScoreAndReaimTheBoundaryTimer) {
    for (Action action : {Action(Action::DayBoundaryTimerElapsed{}), Action(Action::SystemTimeChanged{})}) {
        State none = h.makeState();
        EXPECT_EQ(describe(reduce(none, action)), "none");

        State state = h.makeState();
        state.challenge.start(noon - 86'400, 4);
        state.challenge.active->scoreUnits = 40;
        EXPECT_EQ(describe(reduce(state, action)), "dayBoundaryTimer:run");
        EXPECT_EQ(state.challenge.active->scoreUnits, 0);
        EXPECT_EQ(state.challenge.active->peakEmojiCount, 4);

        // Same day: the score stays, the timer is aimed again all the same.
        state.challenge.active->scoreUnits = 7;
        EXPECT_EQ(describe(reduce(state, action)), "dayBoundaryTimer:run");
        EXPECT_EQ(state.challenge.active->scoreUnits, 7);
    }
}

// `feature` was built before the calendar was swapped, so a fresh Feature is taken from `h`. A
// calendar with no day interval leaves no boundary to aim at, so the effect is "none".
TEST_F(WraithlyFeatureReducer, NoDayIntervalMeansNoBoundaryTimer) {
    struct NoDays final : Calendar {
        std::optional<DayInterval> dayInterval(Date) const override { return std::nullopt; }
    };
    h.dependencies.calendar = std::make_shared<const NoDays>();
    const Feature noDays = h.feature();
    State state = h.makeState();
    state.challenge.start(noon - 100, 1);
    EXPECT_EQ(describe(noDays.reduce(state, Action::DayBoundaryTimerElapsed{})), "none");
}

// Pausing and resuming call the haunting clock whether or not a challenge exists. With a
// challenge, they also record when the pause started and add its length on resume.
TEST_F(WraithlyFeatureReducer, PauseAndResumeKeepTheChallengeBookkeeping) {
    // Without a challenge only the haunting clock stops and starts again.
    State state = h.makeState();
    reduce(state, Action::InactivityTimerElapsed{});
    EXPECT_EQ(h.pauses, std::vector<bool>{true});
    EXPECT_EQ(state.challenge, ChallengeState{});
    reduce(state, Action::CursorActivityDetected{});
    EXPECT_EQ(h.pauses, (std::vector<bool>{true, false}));

    // A challenge from yesterday: the score is zeroed first, then the pause starts at the same instant.
    state.challenge.start(noon - 86'400, 6);
    state.challenge.active->scoreUnits = 99;
    // A new-day check zeroes the score before the pause is recorded, and both happen at the
    // current date, `noon`.
    reduce(state, Action::InactivityTimerElapsed{});
    EXPECT_EQ(state.challenge.active->scoreUnits, 0);
    EXPECT_EQ(state.challenge.active->peakEmojiCount, 6);
    EXPECT_EQ(state.challenge.active->pausedAt, noon);
    EXPECT_TRUE(h.hauntingContinuous->isPaused());

    // Resuming 90 s later clears `pausedAt` and adds 90 to the paused duration.
    h.startDate = noon + 90;
    reduce(state, Action::CursorActivityDetected{});
    EXPECT_FALSE(state.challenge.active->pausedAt);
    EXPECT_DOUBLE_EQ(state.challenge.active->pausedDuration, 90);
    EXPECT_FALSE(h.hauntingSuspending->isPaused());
}

// Stopping ends the challenge into a latest result stamped with the current date. It cancels both
// challenge timers, drops every pest without spin under reduce motion, and presents the result.
// The loop keeps running for the falls.
TEST_F(WraithlyFeatureReducer, StopDropsThePestsCancelsTheTimersAndPresentsTheResult) {
    State state = h.makeState();
    addPests(state, 4, h.currentSample());
    state.isFrameLoopRunning = true;
    state.reduceMotionEnabled = true;
    state.challenge.start(noon - 3'600, 4);
    state.challenge.active->scoreUnits = 200;

    const auto effect = reduce(state, Action::StopChallengeButtonTapped{});
    EXPECT_EQ(describe(effect), "[cancel(challengeTimer), cancel(dayBoundaryTimer), run, run]");
    EXPECT_FALSE(state.challenge.active);
    ASSERT_TRUE(state.challenge.latestResult);
    EXPECT_EQ(state.challenge.latestResult->scoreUnits, 200);
    EXPECT_EQ(state.challenge.latestResult->completedAt, noon);
    EXPECT_EQ(state.swarm.activeCount(), 0);
    for (const auto& pest : state.swarm.pests) EXPECT_EQ(pest.angularVelocity, 0);
    EXPECT_TRUE(state.isFrameLoopRunning);

    h.runPlainBodies(effect);
    ASSERT_EQ(h.certificates.size(), 1u);
    EXPECT_EQ(h.certificates[0], *state.challenge.latestResult);

    // A second stop does nothing at all.
    const State stopped = state;
    EXPECT_EQ(describe(reduce(state, Action::StopChallengeButtonTapped{})), "none");
    EXPECT_EQ(state, stopped);
}

// Stopped while hidden: the pests are dropped, but the loop stays off, and the render is the empty
// picture. The result counts the 50 s paused, from noon − 50 to the stop at noon.
TEST_F(WraithlyFeatureReducer, StopWhilePausedLeavesTheLoopStopped) {
    State state = h.makeState();
    addPests(state, 2, h.currentSample());
    state.isCursorVisible = false;
    state.challenge.start(noon - 100, 2);
    state.challenge.setPaused(true, noon - 50);

    const auto effect = reduce(state, Action::StopChallengeButtonTapped{});
    EXPECT_EQ(describe(effect), "[cancel(challengeTimer), cancel(dayBoundaryTimer), run, run]");
    EXPECT_FALSE(state.isFrameLoopRunning);
    EXPECT_EQ(state.swarm.activeCount(), 0);
    EXPECT_DOUBLE_EQ(state.challenge.latestResult->pausedDuration, 50);
    h.runPlainBodies(effect);
    EXPECT_EQ(h.certificates.size(), 1u);
    ASSERT_EQ(h.renders.size(), 1u);
    EXPECT_EQ(h.renders[0], OverlaySnapshot::empty());
}

// With no result yet, the button does nothing. With a result, each tap presents the same stored
// result and leaves the state untouched.
TEST_F(WraithlyFeatureReducer, LastCertificateIsPresentedAgainUnchanged) {
    State state = h.makeState();
    EXPECT_EQ(describe(reduce(state, Action::ShowLastCertificateButtonTapped{})), "none");

    state.challenge.start(noon - 1'000, 3);
    const auto result = state.challenge.stop(noon - 10);
    const State before = state;
    const auto effect = reduce(state, Action::ShowLastCertificateButtonTapped{});
    EXPECT_EQ(describe(effect), "run");
    EXPECT_EQ(state, before);
    h.runPlainBodies(effect);
    h.runPlainBodies(reduce(state, Action::ShowLastCertificateButtonTapped{}));
    EXPECT_EQ(h.certificates, (std::vector<ChallengeResult>{*result, *result}));
}

// The snapshot copies the pests, cursor, reduce-motion flag and active power-up set. The shield
// radius follows the progress, clamped to 0 to 1: 0 gives 0, 0.5 gives 66.5, 1 gives 133, −1 gives
// 0 and 2 gives 133.
TEST_F(WraithlyFeatureReducer, SnapshotCopiesTheStateAndEasesTheShieldRadius) {
    State state = h.makeState();
    addPests(state, 3, h.currentSample());
    state.cursorSample = h.currentSample();
    state.reduceMotionEnabled = true;
    state.powerUps.activePowerUps[PowerUp::freeze] = Dependencies::incrementingUUID(1);
    state.powerUps.activePowerUps[PowerUp::fade] = Dependencies::incrementingUUID(2);
    for (const auto& [progress, radius] : {std::pair{0.0, 0.0}, {0.5, 66.5}, {1.0, 133.0}, {-1.0, 0.0}, {2.0, 133.0}}) {
        state.shieldTransition.progress = progress;
        const OverlaySnapshot snapshot = Feature::renderSnapshot(state);
        EXPECT_DOUBLE_EQ(snapshot.shieldRadius, radius);
        EXPECT_EQ(snapshot.activePowerUps, (std::set<PowerUp>{PowerUp::fade, PowerUp::freeze}));
        EXPECT_EQ(snapshot.pests, state.swarm.pests);
        EXPECT_EQ(snapshot.cursor, state.cursorSample);
        EXPECT_TRUE(snapshot.reduceMotion);
    }

    // The pause for an idle user renders the full picture once more.
    h.runPlainBodies(reduce(state, Action::InactivityTimerElapsed{}));
    ASSERT_TRUE(state.isInactive);
    ASSERT_EQ(h.renders.size(), 1u);
    EXPECT_EQ(h.renders[0].pests.size(), 3u);
}

// The power-up delegate syncs the loop with the state and renders. If the loop already matches
// what the state needs, the sync is only a render, and a running loop keeps its frame time.
TEST_F(WraithlyFeatureReducer, SyncOnlyRendersWhenTheLoopIsAlreadyWhereItShouldBe) {
    State running = h.makeState();
    addPests(running, 1, h.currentSample());
    running.isFrameLoopRunning = true;
    running.lastFrameTimestamp = 8;
    // A change of the running power-ups brings the loop in step and renders.
    const Action changed = Action::PowerUps{PowerUpsAction::Delegate{}};
    EXPECT_EQ(describe(reduce(running, changed)), "run");
    EXPECT_EQ(running.lastFrameTimestamp, 8);

    State stopped = h.makeState();
    EXPECT_EQ(describe(reduce(stopped, changed)), "run");
    EXPECT_FALSE(stopped.isFrameLoopRunning);
}

// The delay factor clamps the jitter to 0 to 1, and NaN counts as 0. The points shown fit 0.75 +
// 0.5 × jitter, so the spawn delay ranges from 0.75 to 1.25 times its base.
TEST_F(WraithlyFeatureReducer, SpawnDelayFactorFollowsTheJitter) {
    EXPECT_EQ(Feature::spawnDelayFactor(0), 0.75);
    EXPECT_EQ(Feature::spawnDelayFactor(-3), 0.75);
    EXPECT_EQ(Feature::spawnDelayFactor(0.5), 1.0);
    EXPECT_EQ(Feature::spawnDelayFactor(1), 1.25);
    EXPECT_EQ(Feature::spawnDelayFactor(7), 1.25);
    EXPECT_EQ(Feature::spawnDelayFactor(std::nan("")), 0.75);
}

}  // namespace
}  // namespace wraithly::test_support
