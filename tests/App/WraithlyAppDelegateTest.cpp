// The delegate's launch and terminate sequences: the tray item and its first
// menu exist before appDidLaunch, appWillTerminate comes before the item goes,
// and terminating without a launch only sends appWillTerminate.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include "App/AppTestSupport.hpp"
#include "App/Shell/WraithlyAppDelegate.hpp"
#include "Features/WraithlySettings.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;

// The store, clock and loop are shared with the delegate, and events records, in order, the two
// hooks below that mark launch and termination.
struct DelegateFixture : ::testing::Test {
    RunLoop loop;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(loop);
    std::shared_ptr<InMemorySettingsStore> settings = std::make_shared<InMemorySettingsStore>();
    std::vector<std::string> events;
    std::unique_ptr<WraithlyAppDelegate> delegate;

    void SetUp() override {
        // The delegate's state reads the standard settings store.
        WraithlySettings::setStandardStore(settings);
        settings->setValue("spawnFrequency", std::string("haunted"));
        settings->setValue("showHowToPlayAtLaunch", true);

        Dependencies dependencies = app_testing::quietDependencies(clock);
        // The how-to-play hook runs on launch because showHowToPlayAtLaunch is stored as true; it
        // records whether the tray item already exists at that moment.
        dependencies.applicationClient.showHowToPlay = [this](Shared<bool>) {
            events.push_back(std::string("appDidLaunch: ") + (hasInstalledItem() ? "item installed" : "no item"));
            return ready();
        };
        // Stopping the overlay stands in as the marker for termination and records whether the
        // tray item still exists then.
        dependencies.overlayClient.stop = [this] {
            events.push_back(std::string("appWillTerminate: ") + (hasInstalledItem() ? "item installed" : "no item"));
            return ready();
        };
        StatusItemController::Options options;
        options.trayGracePeriod = 1h;
        // The tray always counts as available, so the item is installed right away rather than
        // after the hour-long grace period.
        options.isTrayAvailable = [] { return true; };
        options.locale = [] { return Locale::englishUS(); };
        delegate = std::make_unique<WraithlyAppDelegate>(dependencies, loop, options);
    }
    void TearDown() override {
        // The delegate goes first, while the store it reads is still the standard one; a fresh
        // empty store then keeps this test's settings from later tests.
        delegate.reset();
        WraithlySettings::setStandardStore(std::make_shared<InMemorySettingsStore>());
    }

    bool hasInstalledItem() const {
        // Each link may be null: the controller exists only after launch, and the item can be gone
        // after termination.
        return delegate && delegate->statusItemController() && delegate->statusItemController()->statusItem();
    }
};

TEST_F(DelegateFixture, TheStoreStartsWithTheStoredSettingsAndNoTrayItem) {
    EXPECT_EQ(delegate->store().state().spawnFrequency.get(), SpawnFrequency::haunted);
    EXPECT_TRUE(delegate->store().state().showHowToPlayAtLaunch.get());
    // No controller exists until the app finishes launching, and building the delegate sends
    // neither hook.
    EXPECT_EQ(delegate->statusItemController(), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(DelegateFixture, LaunchInstallsTheTrayItemBeforeAppDidLaunch) {
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(events, std::vector<std::string>{"appDidLaunch: item installed"});

    // The first menu shows the state before any action took effect.
    QMenu& menu = delegate->statusItemController()->menu();
    EXPECT_EQ(menu.title(), QStringLiteral("Wraithly"));
    // The checked row is the stored haunted frequency, not the default, which shows the first menu
    // is built from the stored settings.
    EXPECT_TRUE(menu.findChild<QAction*>(QStringLiteral("wraithly.frequency.haunted"))->isChecked());
    EXPECT_NE(menu.findChild<QAction*>(QStringLiteral("wraithly.challenge.waiting")), nullptr);
    EXPECT_EQ(menu.findChild<QAction*>(QStringLiteral("wraithly.powerUp.shield")), nullptr);
    // Twenty actions, the same count as the fresh snapshot, because separators and headers become
    // actions in the menu too.
    EXPECT_EQ(menu.actions().size(), 20);
}

TEST_F(DelegateFixture, TerminatingSendsAppWillTerminateBeforeTheItemGoes) {
    delegate->applicationDidFinishLaunching();
    delegate->applicationWillTerminate();
    EXPECT_EQ(events, (std::vector<std::string>{"appDidLaunch: item installed", "appWillTerminate: item installed"}));
    ASSERT_NE(delegate->statusItemController(), nullptr) << "the controller stays";
    // The controller outlives termination, but its tray item is removed after appWillTerminate was
    // recorded with the item still present.
    EXPECT_EQ(delegate->statusItemController()->statusItem(), nullptr);
    // The launch's long-running effects are stopped.
    loop.runUntilIdle();
    EXPECT_EQ(delegate->store().runningEffectCount(), 0u);
}

TEST_F(DelegateFixture, TerminatingWithoutALaunchOnlySendsAppWillTerminate) {
    delegate->applicationWillTerminate();
    // Without a launch there is no item and no how-to-play call, so the only event is termination.
    EXPECT_EQ(events, std::vector<std::string>{"appWillTerminate: no item"});
    EXPECT_EQ(delegate->statusItemController(), nullptr);
}

}  // namespace
}  // namespace wraithly
