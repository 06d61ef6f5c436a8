// The desktop's reduce-motion preference.
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include <memory>

#include "Platform/ReduceMotionSetting.hpp"
#include "Support/StandInFiles.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::waitUntil;

TEST(ReduceMotionSetting, ReadsKdesAnimationFactor) {
    struct Case {
        const char* text;
        std::optional<bool> reduce;
    };
    // The factor is read from the KDE group only: 0 means reduce motion, and any other number does
    // not. Spaces around =, a [$i] suffix and CRLF endings are accepted, a commented line is
    // ignored, and a later key overrides an earlier one. A non-numeric or empty value, or no key
    // at all, yields nullopt.
    const Case cases[] = {
        {"[KDE]\nAnimationDurationFactor=0\n", true},
        {"[KDE]\nAnimationDurationFactor = 0.0\n", true},
        {"[KDE]\nAnimationDurationFactor=0.5\n", false},
        {"[KDE]\nAnimationDurationFactor[$i]=0\n", true},
        {"[General]\nAnimationDurationFactor=0\n", std::nullopt},  // another group
        {"[General]\nfoo=1\n[KDE]\r\nSingleClick=false\r\nAnimationDurationFactor=0\r\n[Icons]\nTheme=x\n", true},
        {"[KDE]\nAnimationDurationFactor=0\nAnimationDurationFactor=1\n", false},  // the last wins
        {"[KDE]\n# AnimationDurationFactor=0\n", std::nullopt},
        {"[KDE]\nAnimationDurationFactor=slow\n", std::nullopt},
        {"[KDE]\nAnimationDurationFactor=\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(reduceMotionFromKdeGlobals(c.text), c.reduce) << c.text;
}

TEST(ReduceMotionSetting, ReadsGnomesAnimationSwitch) {
    // The switch tells whether animations are enabled, so false means reduce motion. Output that
    // is neither word yields nullopt.
    EXPECT_EQ(reduceMotionFromGsettingsOutput("false\n"), true);
    EXPECT_EQ(reduceMotionFromGsettingsOutput("true\n"), false);
    EXPECT_EQ(reduceMotionFromGsettingsOutput(""), std::nullopt);
    EXPECT_EQ(reduceMotionFromGsettingsOutput("No such schema\n"), std::nullopt);
}

// A reader that answers at once with what `read` gives.
GnomeSettingReader answeringAtOnce(std::function<std::optional<bool>()> read) {
    // The owner is ignored and done runs before the reader returns, so the setting has its value
    // as soon as it is constructed.
    return [read = std::move(read)](QObject*, std::function<void(std::optional<bool>)> done) { done(read()); };
}

class ReduceMotionFiles : public ::testing::Test, protected test_support::StandInFiles {
protected:
    test_support::ScopedApplication application;

    // isValid is checked so each test runs with its temporary folder in place.
    void SetUp() override { ASSERT_TRUE(isValid()); }
};

TEST_F(ReduceMotionFiles, DefaultsToFalseWithoutSettings) {
    // No kdeglobals exists and the reader knows nothing, so the setting falls back to false.
    ReduceMotionSetting setting(
        {path("kdeglobals"), path("dconf-user"), answeringAtOnce([] { return std::optional<bool>(); })});
    EXPECT_FALSE(setting.isEnabled());
}

TEST_F(ReduceMotionFiles, FollowsKdeglobalsAsItIsReplacedOrCreated) {
    // With an empty dconf path and no reader, only kdeglobals is followed.
    ReduceMotionSetting setting({path("kdeglobals"), {}, {}});
    std::vector<bool> changes;
    setting.setChangeHandler([&](bool enabled) { changes.push_back(enabled); });
    EXPECT_FALSE(setting.isEnabled());

    // Each replace gives kdeglobals new content. The setting must notice the file's creation after
    // construction and each later replacement.
    replace("kdeglobals", "[KDE]\nAnimationDurationFactor=0\n");  // created
    ASSERT_TRUE(waitUntil([&] { return setting.isEnabled(); }));
    replace("kdeglobals", "[KDE]\nAnimationDurationFactor=1\n");  // replaced
    ASSERT_TRUE(waitUntil([&] { return !setting.isEnabled(); }));
    replace("kdeglobals", "[KDE]\nAnimationDurationFactor=0\n");  // replaced again: still watched
    ASSERT_TRUE(waitUntil([&] { return setting.isEnabled(); }));
    // The handler sees exactly one call per change and none for the unchanged start.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

TEST_F(ReduceMotionFiles, ReadsGnomeAgainOnlyWhenItsDatabaseChanges) {
    int reads = 0;
    bool animations = true;
    ReduceMotionSetting setting({path("kdeglobals"), path("user"), answeringAtOnce([&] {
                                     ++reads;
                                     return std::optional<bool>(!animations);
                                 })});
    // Construction reads once.
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(setting.isEnabled());

    // Unrelated files in the same folder cost no read.
    replace("unrelated", "x");
    test_support::runEventLoop(150ms);
    EXPECT_EQ(reads, 1);

    animations = false;
    replace("user", "GVariant database, changed");
    ASSERT_TRUE(waitUntil([&] { return setting.isEnabled(); }));
    // EXPECT_GE rather than EQ allows more than one read for one replacement.
    EXPECT_GE(reads, 2);
    // Asking costs nothing.
    const int before = reads;
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(setting.isEnabled());
    EXPECT_EQ(reads, before);
}

TEST_F(ReduceMotionFiles, EitherDesktopsSettingSuffices) {
    replace("kdeglobals", "[KDE]\nAnimationDurationFactor=1\n");
    // Reduce motion is on while KDE's factor is 1: the GNOME answer alone enables it.
    ReduceMotionSetting gnomeOnly({path("kdeglobals"), {}, answeringAtOnce([] { return std::optional<bool>(true); })});
    EXPECT_TRUE(gnomeOnly.isEnabled());
    replace("kdeglobals", "[KDE]\nAnimationDurationFactor=0\n");
    // The reverse: KDE's factor 0 enables it while GNOME says no.
    ReduceMotionSetting kdeOnly({path("kdeglobals"), {}, answeringAtOnce([] { return std::optional<bool>(false); })});
    EXPECT_TRUE(kdeOnly.isEnabled());
}

// A gsettings that takes a second to answer never holds up the event loop:
// the setting keeps its last known value until the answer comes. (Read
// synchronously, every change of the dconf database stalled the loop for the
// whole run.) A busy machine may pause the loop for other reasons, but never
// for as long as the stand-in runs: that is the bound.
TEST_F(ReduceMotionFiles, ASlowGsettingsNeverStallsTheEventLoop) {
    constexpr auto standInRun = 1s;
    write("answer", "false\n");
    // The script sleeps one second and then prints whatever the answer file holds, so the test can
    // change its reply between runs.
    write("gsettings", "#!/bin/sh\nsleep 1\ncat \"$(dirname \"$0\")/answer\"\n");
    ASSERT_TRUE(QFile::setPermissions(path("gsettings"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The longest time between two ticks of a 2 ms timer: how long the loop stood still.
    auto longestStall = std::make_shared<std::chrono::steady_clock::duration>();
    // Shared pointers keep both values alive for the timer's lambda, which holds copies of them.
    auto lastTick = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [longestStall, lastTick] {
        const auto now = std::chrono::steady_clock::now();
        *longestStall = std::max(*longestStall, now - *lastTick);
        *lastTick = now;
    });
    ticker.start(2);

    const auto constructing = std::chrono::steady_clock::now();
    ReduceMotionSetting setting({path("kdeglobals"), path("user"), gsettingsReader(path("gsettings"))});
    const auto construction = std::chrono::steady_clock::now() - constructing;
    *lastTick = std::chrono::steady_clock::now();
    EXPECT_FALSE(setting.isEnabled()) << "nothing known before the first answer";
    // "false" means animations are off, so the setting turns on once the first answer arrives.
    ASSERT_TRUE(waitUntil([&] { return setting.isEnabled(); }, 30s));

    // GNOME's setting changes: until gsettings answers, the last value holds.
    write("answer", "true\n");
    replace("user", "GVariant database, changed");
    test_support::runEventLoop(300ms);
    EXPECT_TRUE(setting.isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !setting.isEnabled(); }, 30s));
    ticker.stop();

    const auto ms = [](auto duration) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    };
    // Recorded in the test report as well as compared below.
    RecordProperty("construction ms", static_cast<int>(ms(construction)));
    RecordProperty("longest event-loop stall ms", static_cast<int>(ms(*longestStall)));
    // Both must stay under the script's one-second run; a read that waited for the script would
    // take at least that long.
    EXPECT_LT(construction, standInRun);
    EXPECT_LT(*longestStall, standInRun);
}

// A gsettings that never answers is stopped after its patience; destroying
// the setting meanwhile ends the run and calls nothing.
TEST_F(ReduceMotionFiles, AHungGsettingsIsStoppedAndNeverOutlivesTheSetting) {
    // exec makes sleep the script's own process, so stopping the run stops the sleep itself and
    // not only its shell.
    write("gsettings", "#!/bin/sh\nexec sleep 60\n");
    ASSERT_TRUE(QFile::setPermissions(path("gsettings"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    int answers = 0;
    // Starts as true so that the nullopt seen later must come from the stopped run.
    std::optional<bool> answer = true;
    {
        QObject owner;
        // With a 200 ms patience, the run is stopped and done receives nullopt exactly once.
        gsettingsReader(path("gsettings"), 200ms)(&owner, [&](std::optional<bool> value) {
            ++answers;
            answer = value;
        });
        ASSERT_TRUE(waitUntil([&] { return answers == 1; }, 30s));
        EXPECT_EQ(answer, std::nullopt);
    }
    {
        QObject owner;
        // Default patience here; the owner is destroyed after 50 ms, well before any answer.
        gsettingsReader(path("gsettings"))(&owner, [&](std::optional<bool>) { ++answers; });
        test_support::runEventLoop(50ms);
    }
    test_support::runEventLoop(100ms);
    // The count is still one: the second run never called back, during or after its owner's life.
    EXPECT_EQ(answers, 1);
}

TEST(ReduceMotionSetting, ReadsTheRealGnomeSettingThroughGsettings) {
    // The session's own configuration folder, so this never touches the user's.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")) GTEST_SKIP() << "not inside the test session";
    test_support::ScopedApplication application;
    // Constructed before the change, so it has to notice the change rather than read it at start.
    ReduceMotionSetting setting;
    EXPECT_FALSE(setting.isEnabled());
    // If the value does not persist or read back, the setting cannot be expected to follow it, so
    // it is reset and the test skipped.
    if (test_support::run({"gsettings", "set", "org.gnome.desktop.interface", "enable-animations", "false"}) != 0 ||
        test_support::capture({"gsettings", "get", "org.gnome.desktop.interface", "enable-animations"}) != "false\n") {
        test_support::run({"gsettings", "reset", "org.gnome.desktop.interface", "enable-animations"});
        GTEST_SKIP() << "GNOME settings are not kept between processes here";
    }
    EXPECT_TRUE(waitUntil([&] { return setting.isEnabled(); }, 30s));
    // Resetting restores the default, under which the test expects reduce motion to be off.
    test_support::run({"gsettings", "reset", "org.gnome.desktop.interface", "enable-animations"});
    EXPECT_TRUE(waitUntil([&] { return !setting.isEnabled(); }, 30s));
}

}  // namespace
}  // namespace wraithly
