/*
 * Checks what the test value of the client dependencies does: which endpoints report an
 * "Unimplemented" issue and what placeholder each answers, which stay quiet, that the streams end
 * empty, and that copies of the context share one haunting clock. The fixture builds a RunLoop, a
 * TestClock driven by that loop, and `Dependencies::testValue(clock)`. Async endpoints run by
 * starting a coroutine on the loop and running the loop until idle. Further tests cover the fixed
 * support URL, which strings `URL::parse` accepts, and how `OverlaySnapshot` equality treats each
 * field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Clients/Dependencies.hpp"
#include "Clients/OverlaySnapshot.hpp"
#include "Clients/SupportURL.hpp"
#include "Runtime/RunLoop.hpp"
#include "Runtime/TestClock.hpp"
#include "Support/Printers.hpp"
#include "Support/Tasks.hpp"

using namespace wraithly;
using namespace std::chrono_literals;

namespace {

// Keeps only the message text of each issue, in order, so a whole list of reports compares with
// one EXPECT_EQ.
std::vector<std::string> messages(const std::vector<Issue>& issues) {
    std::vector<std::string> texts;
    for (const auto& issue : issues) texts.push_back(issue.message);
    return texts;
}

// Runs a task to its end on the loop.
template <class T>
T await(RunLoop& loop, Task<T> task) {
    // The wrapper coroutine gets its own copy of this shared pointer, so the result slot stays
    // alive while either side still holds it.
    auto result = std::make_shared<std::optional<T>>();
    auto started = test_support::start(loop, [](Task<T> inner, std::shared_ptr<std::optional<T>> out) -> Task<void> {
        out->emplace(co_await std::move(inner));
    }(std::move(task), result));
    // Nothing runs until the loop is driven; a task still waiting when the loop goes idle leaves
    // `done` false and fails the check below.
    loop.runUntilIdle();
    EXPECT_TRUE(*started.done);
    return std::move(**result);
}

// The same as the overload above, but for a task with no result to carry back.
void await(RunLoop& loop, Task<void> task) {
    auto started = test_support::start(loop, std::move(task));
    loop.runUntilIdle();
    EXPECT_TRUE(*started.done);
}

// Reads the stream to its end and counts its elements.
template <class T>
Task<void> drain(AsyncStream<T> stream, std::shared_ptr<int> count) {
    while (auto element = co_await stream.next()) ++*count;
}

// Members are initialised in declaration order, so the loop must come before the clock that uses
// it, and the clock before the dependencies built from it.
struct ClientTestValues : ::testing::Test {
    RunLoop loop;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(loop);
    Dependencies dependencies = Dependencies::testValue(clock);
};

// spawnSpec reports on every call and still hands back a placeholder spec carrying the UUID it was
// given.
TEST_F(ClientTestValues, EverySpawnSpecCallReportsAndCarriesItsUUID) {
    const UUID first = Dependencies::incrementingUUID(1);
    const UUID second = Dependencies::incrementingUUID(2);
    std::vector<Pest::SpawnSpec> specs;
    auto issues = collectIssues([&] {
        specs.push_back(dependencies.randomClient.spawnSpec(first));
        specs.push_back(dependencies.randomClient.spawnSpec(second));
    });
    // Two calls give two identical messages, so repeated calls are not merged into one report.
    EXPECT_EQ(messages(issues), (std::vector<std::string>(2, "Unimplemented: 'RandomClient.spawnSpec'")));
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].id, first);
    EXPECT_EQ(specs[1].id, second);
    // The remaining fields are checked on the first spec only, since both specs come from the same
    // placeholder.
    const Pest::SpawnSpec& spec = specs[0];
    EXPECT_EQ(spec.angularVelocity, 0);
    EXPECT_EQ(spec.emoji, "\U0001F383");
    EXPECT_EQ(spec.entranceRandomness, (EntranceRandomness{0.5, 0.5, 0, 0.5, 0.5}));
    EXPECT_EQ(spec.fallHorizontalVelocity, 0);
    EXPECT_EQ(spec.followRate, 8);
    // The report points into the client's own header.
    EXPECT_NE(std::string(issues[0].location.file_name()).find("RandomClient.hpp"), std::string::npos);
}

// powerUp reports and answers the first candidate, or nullopt when there is none. For example,
// {freeze, shield} gives freeze and {} gives nullopt.
TEST_F(ClientTestValues, PowerUpReportsAndAnswersTheFirstCandidate) {
    std::vector<std::optional<PowerUp>> answers;
    auto issues = collectIssues([&] {
        answers.push_back(dependencies.randomClient.powerUp({}));
        answers.push_back(dependencies.randomClient.powerUp({PowerUp::freeze, PowerUp::shield}));
    });
    EXPECT_EQ(messages(issues), (std::vector<std::string>(2, "Unimplemented: 'RandomClient.powerUp'")));
    EXPECT_EQ(answers, (std::vector<std::optional<PowerUp>>{std::nullopt, PowerUp::freeze}));
}

// Each case names an endpoint and exercises it; each is expected to raise exactly one issue, whose
// text is built from that name.
TEST_F(ClientTestValues, UnimplementedEndpointsReportTheirNameAndAnswerThePlaceholder) {
    const auto& d = dependencies;
    struct Case {
        std::string name;
        std::function<void(RunLoop&)> call;
    };
    const std::vector<Case> cases{
        {"CertificateClient.present", [&](RunLoop& l) { await(l, d.certificateClient.present(ChallengeResult{})); }},
        {"CursorClient.reduceMotionEnabled",
         [&](RunLoop& l) { EXPECT_FALSE(await(l, d.cursorClient.reduceMotionEnabled())); }},
        {"CursorClient.sample",
         [&](RunLoop& l) {
             EXPECT_EQ(await(l, d.cursorClient.sample()), (CursorSample{0, Point{0, 0}, Rect{0, 0, 0, 0}, true}));
         }},
        {"OverlayClient.render", [&](RunLoop& l) { await(l, d.overlayClient.render(OverlaySnapshot::empty())); }},
        {"OverlayClient.start", [&](RunLoop& l) { await(l, d.overlayClient.start()); }},
        {"OverlayClient.stop", [&](RunLoop& l) { await(l, d.overlayClient.stop()); }},
        {"RandomClient.jitter", [&](RunLoop&) { EXPECT_EQ(d.randomClient.jitter(), 0.5); }},
        {"Dependencies.now", [&](RunLoop&) { EXPECT_EQ(d.now(), 0); }},
        {"Dependencies.uuid", [&](RunLoop&) { EXPECT_EQ(d.uuid(), UUID()); }},
    };
    for (const auto& c : cases) {
        // Tags any failure in this iteration with the endpoint's name.
        SCOPED_TRACE(c.name);
        // Only issues raised inside this call are gathered, so each case is checked on its own.
        auto issues = collectIssues([&] { c.call(loop); });
        EXPECT_EQ(messages(issues), (std::vector<std::string>{"Unimplemented: '" + c.name + "'"}));
    }
}

TEST_F(ClientTestValues, QuietEndpointsDoNothingAndReportNothing) {
    const auto& d = dependencies;
    auto store = std::make_shared<InMemorySettingsStore>();
    // A shared setting with default true, backed by an empty in-memory store; a write to it would
    // show up in the store.
    Shared<bool> showAtLaunch(store, "showHowToPlayAtLaunch", true);
    // Issues here fail the test through the test-wide handler.
    EXPECT_FALSE(await(loop, d.applicationClient.openURL(supportURL())));
    await(loop, d.applicationClient.quit());
    await(loop, d.applicationClient.showAbout());
    await(loop, d.applicationClient.showHowToPlay(showAtLaunch));
    await(loop, d.beaconryClient.recordLaunch());
    await(loop, d.updateClient.checkForUpdates());
    await(loop, d.updateClient.start());
    // The store still has no value, so showHowToPlay never wrote the setting.
    EXPECT_FALSE(store->value("showHowToPlayAtLaunch").has_value());
}

TEST_F(ClientTestValues, StreamsEndAtOnceWithoutElementsOrReports) {
    auto count = std::make_shared<int>(0);
    // All three readers add into one counter, so a single zero check covers every stream.
    std::vector<test_support::Started> readers{
        test_support::start(loop, drain(dependencies.cursorClient.visibilityChanges(), count)),
        test_support::start(loop, drain(dependencies.cursorClient.activityChanges(), count)),
        test_support::start(loop, drain(dependencies.systemTimeClient.changes(), count)),
    };
    // One run of the loop drives all three readers together.
    loop.runUntilIdle();
    for (const auto& reader : readers) {
        EXPECT_TRUE(*reader.done);
        // Done and error-free means each stream ended cleanly rather than failing.
        EXPECT_FALSE(*reader.error);
    }
    EXPECT_EQ(*count, 0);
}

TEST_F(ClientTestValues, WindowEnvironmentIsEmptyForAnyFrame) {
    // The frames cover zero size, a common screen size and a negative origin; every one must give
    // the empty environment.
    for (const Rect& frame : {Rect::zero(), Rect{0, 0, 1920, 1080}, Rect{-1280, 200, 1280, 1024}}) {
        const SpawnEnvironment environment = await(loop, dependencies.windowClient.environment(frame));
        EXPECT_EQ(environment, SpawnEnvironment::empty());
        EXPECT_FALSE(environment.isFullScreen);
        EXPECT_TRUE(environment.windowFrames.empty());
    }
}

TEST_F(ClientTestValues, EveryReaderSharesTheOneHauntingClock) {
    // The root and the power-ups feature read copies of one context.
    const Dependencies root = dependencies;
    const Dependencies child = dependencies;
    // The copies hold the same clock pointer, so they share one clock object rather than each
    // owning its own.
    EXPECT_EQ(child.hauntingClock.continuousClock, root.hauntingClock.continuousClock);
    EXPECT_EQ(root.clock, clock);

    // All clocks start at 10s; pausing then freezes the haunting clocks while the test clock moves
    // on 5s.
    clock->advance(10s);
    const Instant before = child.hauntingClock.continuousClock->now();
    const Instant suspendingBefore = root.hauntingClock.suspendingClock->now();
    root.hauntingClock.setPaused(true);
    clock->advance(5s);
    EXPECT_EQ(child.hauntingClock.continuousClock->now(), before);
    EXPECT_EQ(root.hauntingClock.suspendingClock->now(), suspendingBefore);
    // The plain clock is never paused.
    EXPECT_EQ(root.clock->now(), Instant{15s});
    // Unpausing through the fixture's own copy also affects `child` and `root`, because the pause
    // state is shared.
    dependencies.hauntingClock.setPaused(false);
    clock->advance(1s);
    // Only the 1s after unpausing counts; the 5 paused seconds are skipped.
    EXPECT_EQ(child.hauntingClock.continuousClock->now(), before + 1s);
}

TEST_F(ClientTestValues, GeneratorsForTests) {
    auto uuid = Dependencies::incrementingUUIDs();
    // The copy shares the counter, so the original yields 0 and the copy then yields 1.
    auto copy = uuid;
    EXPECT_EQ(uuid().string(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(copy().string(), "00000000-0000-0000-0000-000000000001");
    // The number is written as hex into the last group, so 0x1234 gives ...000000001234.
    EXPECT_EQ(Dependencies::incrementingUUID(0x1234).string(), "00000000-0000-0000-0000-000000001234");
    // constantDate gives a generator that returns the fixed value on each call.
    EXPECT_EQ(Dependencies::constantDate(1.5e9)(), 1.5e9);
}

TEST(SupportURL, IsAFixedPageWithTheSupportFragment) {
    const URL& url = supportURL();
    // Both calls give the same address, so supportURL hands back one shared object.
    EXPECT_EQ(&url, &supportURL());
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.fragment(), "support");
    EXPECT_EQ(url.string(), supportURLText);
    EXPECT_TRUE(url.string().ends_with("/wraithly.html#support"));
}

TEST(URLParse, AcceptsAbsoluteURLsOnly) {
    struct Case {
        const char* text;
        bool valid;
    };
    // A valid URL needs a scheme that starts with a letter and is followed by a colon and a body.
    // The rejected cases cover spaces, a missing or empty host, a second '#', a newline and
    // non-ASCII bytes.
    const Case cases[] = {
        {"https://example.org/a/b?c=d#e", true},
        {"mailto:someone@example.org", true},
        {"x-app+1.2:thing", true},
        {"", false},
        {"no scheme", false},
        {"/relative/path", false},
        {"1http://example.org", false},
        {"ht tp://example.org", false},
        {"https://exa mple.org", false},
        {"https:", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/#a#b", false},
        {"https://example.org/\n", false},
        {"https://ex\xC3\xA4mple.org", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(URL::parse(c.text).has_value(), c.valid) << c.text;
    }
    // A URL with no '#' has no fragment at all, while a trailing '#' gives an empty fragment; the
    // two are kept apart.
    EXPECT_EQ(URL::parse("https://example.org/")->fragment(), std::nullopt);
    EXPECT_EQ(URL::parse("https://example.org/#")->fragment(), "");
}

// Builds a snapshot that differs from the default only in its cursor, whose timestamp the caller
// picks.
OverlaySnapshot snapshotWithCursor(double timestamp) {
    OverlaySnapshot snapshot;
    snapshot.cursor = CursorSample{timestamp, Point{10, 20}, Rect{0, 0, 100, 100}, true};
    return snapshot;
}

TEST(OverlaySnapshotEquality, ComparesEveryField) {
    EXPECT_NE(snapshotWithCursor(1), snapshotWithCursor(2));
    EXPECT_NE(snapshotWithCursor(1), OverlaySnapshot{});
    EXPECT_EQ(snapshotWithCursor(1), snapshotWithCursor(1));

    OverlaySnapshot nan;
    nan.shieldRadius = std::numeric_limits<double>::quiet_NaN();
    // A NaN radius makes a snapshot unequal to itself, showing that the radius is compared with
    // plain double ==.
    EXPECT_FALSE(nan == nan);

    OverlaySnapshot negativeZero;
    negativeZero.shieldRadius = -0.0;
    // -0.0 compares equal to the empty snapshot's 0 under the same double comparison.
    EXPECT_EQ(negativeZero, OverlaySnapshot::empty());

    EXPECT_EQ(OverlaySnapshot::empty(), (OverlaySnapshot{{}, std::nullopt, {}, false, 0}));
    // empty() returns the same object on every call.
    EXPECT_EQ(&OverlaySnapshot::empty(), &OverlaySnapshot::empty());

    OverlaySnapshot a;
    OverlaySnapshot b;
    a.activePowerUps.insert(PowerUp::freeze);
    a.activePowerUps.insert(PowerUp::shield);
    b.activePowerUps.insert(PowerUp::shield);
    b.activePowerUps.insert(PowerUp::freeze);
    // The power-up sets compare equal whatever order their members were inserted in.
    EXPECT_EQ(a, b);
    b.activePowerUps.insert(PowerUp::fade);
    EXPECT_NE(a, b);

    OverlaySnapshot withPest;
    withPest.pests.push_back(Pest{});
    // Adding a pest or switching on reduceMotion alone makes a snapshot differ from the empty one.
    EXPECT_NE(withPest, OverlaySnapshot::empty());
    OverlaySnapshot motion;
    motion.reduceMotion = true;
    EXPECT_NE(motion, OverlaySnapshot::empty());
}

}  // namespace
