// The program's dependency record: one set of clocks shared by every copy,
// the live values wired in, and the shell's clients reaching the controllers
// they were handed. A test value left in the record reports itself as
// unimplemented, which fails the test.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "App/PanelTestSupport.hpp"
#include "App/Shell/ProgramDependencies.hpp"
#include "App/Shell/ShellControllers.hpp"
#include "Clients/Live/LiveClientTestSupport.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Clients/Live/SystemCalendar.hpp"
#include "Clients/PausableClock.hpp"
#include "Features/WraithlySettings.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/TopLevelWidgets.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::await;
using test_support::movePointer;
using test_support::waitUntil;

class ProgramDependenciesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The real desktop of the session, not the offscreen platform.
        qputenv("QT_QPA_PLATFORM", "xcb");
        test_support::ensureApplication();
    }

    X11Connection connection;
    QtScheduler scheduler;
    ShellControllers controllers{connection};
    const Dependencies live = programDependencies(scheduler, connection, controllers, {});
};

TEST_F(ProgramDependenciesTest, EveryCopySharesTheSameHauntingClocks) {
    const Dependencies copy = live;  // what another reader is handed

    EXPECT_EQ(copy.hauntingClock.continuousClock, live.hauntingClock.continuousClock);
    EXPECT_EQ(copy.hauntingClock.suspendingClock, live.hauntingClock.suspendingClock);
    const auto continuous = std::dynamic_pointer_cast<PausableClock>(live.hauntingClock.continuousClock);
    const auto suspending = std::dynamic_pointer_cast<PausableClock>(live.hauntingClock.suspendingClock);
    ASSERT_TRUE(continuous && suspending);

    copy.hauntingClock.setPaused(true);
    EXPECT_TRUE(continuous->isPaused());
    EXPECT_TRUE(suspending->isPaused());
    live.hauntingClock.setPaused(false);
    EXPECT_FALSE(std::dynamic_pointer_cast<PausableClock>(copy.hauntingClock.continuousClock)->isPaused());
}

TEST_F(ProgramDependenciesTest, ClocksCalendarDatesAndIdentifiersAreTheSystems) {
    EXPECT_EQ(live.clock, live.continuousClock);
    EXPECT_NE(live.continuousClock, live.suspendingClock);
    const auto near = [](Instant instant, clockid_t clock) {
        return std::abs(seconds(instant.sinceOrigin - readClock(clock))) < 0.5;
    };
    EXPECT_TRUE(near(live.continuousClock->now(), CLOCK_BOOTTIME));
    EXPECT_TRUE(near(live.suspendingClock->now(), CLOCK_MONOTONIC));

    EXPECT_NE(std::dynamic_pointer_cast<const SystemCalendar>(live.calendar), nullptr);
    EXPECT_NEAR(live.now(), static_cast<double>(std::time(nullptr)), 2.0);
    EXPECT_NE(live.uuid(), live.uuid());

    // The live cursor and window clients are wired to this display.
    movePointer(500, 300);
    EXPECT_TRUE(waitUntil([&] {
        const auto sample = await(scheduler, live.cursorClient.sample());
        return sample && sample->position == Point{500, 780} && sample->displayFrame == Rect{0, 0, 1920, 1080};
    }));
    EXPECT_TRUE(await(scheduler, live.windowClient.environment(Rect{0, 0, 1920, 1080})));
    const double jitter = live.randomClient.jitter();
    EXPECT_GE(jitter, 0);
    EXPECT_LE(jitter, 1);
}

TEST_F(ProgramDependenciesTest, TheShellsClientsReachTheControllersTheyWereHanded) {
    // Started, the overlay has its panels; stopped, none: the windows made
    // on the connection the controllers were handed, as the server has them.
    X11Connection queries;
    ASSERT_TRUE(await(scheduler, live.overlayClient.start()));
    EXPECT_FALSE(test_support::topLevelWindowsMadeOn(connection, queries).empty());
    ASSERT_TRUE(await(scheduler, live.overlayClient.stop()));
    EXPECT_TRUE(test_support::topLevelWindowsMadeOn(connection, queries).empty());

    ASSERT_TRUE(await(scheduler, live.applicationClient.showAbout()));
    ASSERT_NE(controllers.aboutPanel().window(), nullptr);
    EXPECT_TRUE(controllers.aboutPanel().window()->isVisible());

    const Shared<bool> showAtLaunch =
        WraithlySettings::showHowToPlayAtLaunch(std::make_shared<InMemorySettingsStore>());
    ASSERT_TRUE(await(scheduler, live.applicationClient.showHowToPlay(showAtLaunch)));
    ASSERT_NE(controllers.howToPlayPanel().window(), nullptr);
    EXPECT_TRUE(controllers.howToPlayPanel().window()->isVisible());

    ASSERT_TRUE(await(scheduler, live.certificateClient.present(ChallengeResult{2000, 3, 96, 1000, 0})));
    EXPECT_NE(controllers.certificate().window(), nullptr);
}

TEST_F(ProgramDependenciesTest, AManualUpdateCheckShowsItsResultInTheShellsPrompt) {
    // The build's feed lies in the reserved .invalid domain: the check fails,
    // and the user, who asked, is told so.
    ASSERT_TRUE(await(scheduler, live.updateClient.checkForUpdates()));
    ASSERT_NE(controllers.updater()->controller(), nullptr);
    const auto updateBoxes = [] { return test_support::visibleMessageBoxesTitled(QStringLiteral("Software Update")); };
    ASSERT_TRUE(waitUntil([&] { return updateBoxes().size() == 1; }, 45s));
    QMessageBox* box = updateBoxes().front();
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("Update Error!")));
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
}

}  // namespace
}  // namespace wraithly
