// The desktop's reduce-motion preference.
#include <gtest/gtest.h>

#include <QFile>

#include <memory>

#include "Platform/ReduceMotionSetting.hpp"
#include "Platform/StandInFiles.hpp"
#include "Platform/X11TestSupport.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

TEST(ReduceMotionSetting, ReadsKdesAnimationFactor) {
    struct Case {
        const char* text;
        std::optional<bool> reduce;
    };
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
    EXPECT_EQ(reduceMotionFromGsettingsOutput("false\n"), true);
    EXPECT_EQ(reduceMotionFromGsettingsOutput("true\n"), false);
    EXPECT_EQ(reduceMotionFromGsettingsOutput(""), std::nullopt);
    EXPECT_EQ(reduceMotionFromGsettingsOutput("No such schema\n"), std::nullopt);
}

class ReduceMotionFiles : public ::testing::Test, protected testing::StandInFiles {
protected:
    testing::ScopedApplication application;

    void SetUp() override { ASSERT_TRUE(isValid()); }
};

TEST_F(ReduceMotionFiles, DefaultsToFalseWithoutSettings) {
    ReduceMotionSetting setting({path("kdeglobals"), path("dconf-user"), [] { return std::optional<bool>(); }});
    EXPECT_FALSE(setting.isEnabled());
}

TEST_F(ReduceMotionFiles, FollowsKdeglobalsAsItIsReplacedOrCreated) {
    ReduceMotionSetting setting({path("kdeglobals"), {}, {}});
    std::vector<bool> changes;
    setting.setChangeHandler([&](bool enabled) { changes.push_back(enabled); });
    EXPECT_FALSE(setting.isEnabled());

    replace("kdeglobals", "[KDE]\nAnimationDurationFactor=0\n");  // created
    ASSERT_TRUE(waitUntil([&] { return setting.isEnabled(); }));
    replace("kdeglobals", "[KDE]\nAnimationDurationFactor=1\n");  // replaced
    ASSERT_TRUE(waitUntil([&] { return !setting.isEnabled(); }));
    replace("kdeglobals", "[KDE]\nAnimationDurationFactor=0\n");  // replaced again: still watched
    ASSERT_TRUE(waitUntil([&] { return setting.isEnabled(); }));
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

TEST_F(ReduceMotionFiles, ReadsGnomeAgainOnlyWhenItsDatabaseChanges) {
    int reads = 0;
    bool animations = true;
    ReduceMotionSetting setting({path("kdeglobals"), path("user"), [&] {
                                     ++reads;
                                     return std::optional<bool>(!animations);
                                 }});
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(setting.isEnabled());

    // Unrelated files in the same folder cost no read.
    replace("unrelated", "x");
    testing::runEventLoop(150ms);
    EXPECT_EQ(reads, 1);

    animations = false;
    replace("user", "GVariant database, changed");
    ASSERT_TRUE(waitUntil([&] { return setting.isEnabled(); }));
    EXPECT_GE(reads, 2);
    // Asking costs nothing.
    const int before = reads;
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(setting.isEnabled());
    EXPECT_EQ(reads, before);
}

TEST_F(ReduceMotionFiles, EitherDesktopsSettingSuffices) {
    replace("kdeglobals", "[KDE]\nAnimationDurationFactor=1\n");
    ReduceMotionSetting gnomeOnly({path("kdeglobals"), {}, [] { return std::optional<bool>(true); }});
    EXPECT_TRUE(gnomeOnly.isEnabled());
    replace("kdeglobals", "[KDE]\nAnimationDurationFactor=0\n");
    ReduceMotionSetting kdeOnly({path("kdeglobals"), {}, [] { return std::optional<bool>(false); }});
    EXPECT_TRUE(kdeOnly.isEnabled());
}

TEST(ReduceMotionSetting, ReadsTheRealGnomeSettingThroughGsettings) {
    // The session's own configuration folder, so this never touches the user's.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")) GTEST_SKIP() << "not inside the test session";
    testing::ScopedApplication application;
    ReduceMotionSetting setting;
    EXPECT_FALSE(setting.isEnabled());
    if (testing::run({"gsettings", "set", "org.gnome.desktop.interface", "enable-animations", "false"}) != 0 ||
        testing::capture({"gsettings", "get", "org.gnome.desktop.interface", "enable-animations"}) != "false\n") {
        testing::run({"gsettings", "reset", "org.gnome.desktop.interface", "enable-animations"});
        GTEST_SKIP() << "GNOME settings are not kept between processes here";
    }
    EXPECT_TRUE(waitUntil([&] { return setting.isEnabled(); }, 5s));
    testing::run({"gsettings", "reset", "org.gnome.desktop.interface", "enable-animations"});
    EXPECT_TRUE(waitUntil([&] { return !setting.isEnabled(); }, 5s));
}

}  // namespace
}  // namespace wraithly
