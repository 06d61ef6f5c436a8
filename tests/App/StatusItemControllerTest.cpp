// The tray item and its menu on the offscreen platform: the built QMenu
// follows the snapshot, every opening rebuilds it, a chosen row sends its
// command to the store, and the "no tray" message comes once, after the grace period,
// and goes away without ending the program unless Quit is chosen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWindow>

#include "App/AppTestSupport.hpp"
#include "App/Tray/StatusItemController.hpp"
#include "Support/EventLoop.hpp"
#include "Support/TopLevelWidgets.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::waitUntil;

// The "no tray" notices in existence, shown or closed, found by the notice's
// name among the application's windows.
std::vector<QMessageBox*> noTrayNotices() {
    return test_support::topLevelWidgets<QMessageBox>(
        [](const QMessageBox& box) { return box.objectName() == QStringLiteral("wraithly.noTray"); });
}

// The one "no tray" notice, or none while there is none (or, wrongly, more).
QMessageBox* noTrayNotice() {
    const std::vector<QMessageBox*> notices = noTrayNotices();
    return notices.size() == 1 ? notices.front() : nullptr;
}

// A store on quiet test dependencies and in-memory settings, and a controller
// for it with an English locale.
struct ControllerFixture : ::testing::Test {
    RunLoop loop;
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>(loop);
    std::shared_ptr<InMemorySettingsStore> settings = std::make_shared<InMemorySettingsStore>();
    int quitCalls = 0;
    std::unique_ptr<WraithlyStore> store;
    QMenu menu;
    bool trayAvailable = true;
    std::unique_ptr<StatusItemController> controller;

    void SetUp() override {
        makeStore([](WraithlyFeature::State&) {});
    }

    // A new store (and controller) whose initial state `arrange` has prepared.
    void makeStore(const std::function<void(WraithlyFeature::State&)>& arrange) {
        controller.reset();
        Dependencies dependencies = app_testing::quietDependencies(clock);
        dependencies.applicationClient.quit = [this] {
            ++quitCalls;
            return ready();
        };
        WraithlyFeature::State state = app_testing::stateWith(settings);
        arrange(state);
        store = std::make_unique<WraithlyStore>(std::move(state), WraithlyFeature(dependencies).reducer(), loop);
        controller = std::make_unique<StatusItemController>(menu, *store, options(1h));
    }

    StatusItemController::Options options(std::chrono::milliseconds grace) {
        StatusItemController::Options o;
        o.trayGracePeriod = grace;
        o.isTrayAvailable = [this] { return trayAvailable; };
        o.locale = [] { return Locale::englishUS(); };
        return o;
    }

    QAction* action(const char* identifier) { return menu.findChild<QAction*>(QString::fromLatin1(identifier)); }

    // One line per menu entry, in the style of app_testing::lines.
    std::vector<std::string> menuLines() {
        std::vector<std::string> out;
        for (QAction* entry : menu.actions()) {
            if (entry->isSeparator()) {
                out.push_back(entry->text().isEmpty() ? "---" : "header " + entry->text().toStdString());
                continue;
            }
            std::string line = "item " + entry->iconText().toStdString() + " [" + entry->objectName().toStdString() +
                               "] " + (entry->isEnabled() ? "enabled" : "disabled");
            if (entry->isChecked()) line += " checked";
            if (!entry->icon().isNull()) line += " image";
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(ControllerFixture, TheBuiltMenuFollowsTheSnapshot) {
    makeStore([](WraithlyFeature::State& state) {
        state.challenge.active = ActiveChallenge{};
        state.powerUps.availablePowerUps = {PowerUp::fade};
    });
    controller->rebuildMenu();

    std::vector<std::string> expected;
    for (std::string line : app_testing::lines(StatusMenuSnapshot(store->state(), Locale::englishUS()))) {
        if (line.find(" image=") != std::string::npos) line = line.substr(0, line.find(" image=")) + " image";
        expected.push_back(line);
    }
    EXPECT_EQ(menuLines(), expected);
    // "&" is shown as itself, not taken as a keyboard mnemonic.
    EXPECT_EQ(action("wraithly.challenge.stop")->text(), QStringLiteral("Stop Challenge && Get Certificate\u2026"));
}

TEST_F(ControllerFixture, EveryOpeningRebuildsFromTheCurrentState) {
    controller->installStatusItem();
    ASSERT_TRUE(action("wraithly.frequency.possessed")->isChecked());

    settings->setValue("spawnFrequency", std::string("eerie"));
    EXPECT_TRUE(action("wraithly.frequency.possessed")->isChecked()) << "no rebuild before the menu opens";
    Q_EMIT menu.aboutToShow();
    EXPECT_FALSE(action("wraithly.frequency.possessed")->isChecked());
    EXPECT_TRUE(action("wraithly.frequency.eerie")->isChecked());
    EXPECT_EQ(menu.actions().size(), 20);
}

TEST_F(ControllerFixture, ChoosingARowSendsItsCommand) {
    controller->installStatusItem();
    settings->setValue("spawnFrequency", std::string("eerie"));

    // The marked row stays enabled and sends too.
    action("wraithly.frequency.possessed")->trigger();
    EXPECT_EQ(store->state().spawnFrequency.get(), SpawnFrequency::possessed);
    Q_EMIT menu.aboutToShow();
    ASSERT_TRUE(action("wraithly.frequency.possessed")->isChecked());
    action("wraithly.frequency.possessed")->trigger();
    EXPECT_EQ(store->state().spawnFrequency.get(), SpawnFrequency::possessed);

    store->send(WraithlyFeature::Action::PowerUps{PowerUpsFeature::Action::DebugAddPowerUpButtonTapped{PowerUp::fade}});
    Q_EMIT menu.aboutToShow();
    action("wraithly.powerUp.fade")->trigger();
    loop.runUntilIdle();
    EXPECT_TRUE(store->state().powerUps.availablePowerUps.empty());
    EXPECT_TRUE(store->state().powerUps.activePowerUps.contains(PowerUp::fade));

    action("wraithly.quit")->trigger();
    loop.runUntilIdle();
    EXPECT_EQ(quitCalls, 1);
    // An information row has nothing to send.
    EXPECT_FALSE(action("wraithly.shakeInstruction")->isEnabled());
}

TEST_F(ControllerFixture, InstallingTwiceKeepsOneIconAndRemovingIsSafe) {
    controller->removeStatusItem();
    EXPECT_EQ(controller->statusItem(), nullptr);

    controller->installStatusItem();
    QSystemTrayIcon* icon = controller->statusItem();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Wraithly"));
    EXPECT_EQ(icon->objectName(), QStringLiteral("wraithly.statusItem"));
    EXPECT_EQ(icon->contextMenu(), &menu);
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_TRUE(icon->isVisible());
    controller->installStatusItem();
    EXPECT_EQ(controller->statusItem(), icon);

    controller->removeStatusItem();
    EXPECT_EQ(controller->statusItem(), nullptr);
    controller->removeStatusItem();
    // After removal a new item can be installed.
    controller->installStatusItem();
    EXPECT_NE(controller->statusItem(), nullptr);
}

TEST_F(ControllerFixture, ALeftClickOpensTheSameMenu) {
    controller->installStatusItem();
    settings->setValue("spawnFrequency", std::string("haunted"));
    Q_EMIT controller->statusItem()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    EXPECT_TRUE(action("wraithly.frequency.haunted")->isChecked()) << "opening rebuilt the menu";
    menu.close();
    // Other activations open nothing of their own.
    Q_EMIT controller->statusItem()->activated(QSystemTrayIcon::MiddleClick);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(ControllerFixture, NoTrayAfterTheGracePeriodIsToldOnceAndOffersQuit) {
    trayAvailable = false;
    controller = std::make_unique<StatusItemController>(menu, *store, options(50ms));
    controller->installStatusItem();
    EXPECT_TRUE(noTrayNotices().empty()) << "not before the grace period";
    ASSERT_TRUE(waitUntil([] { return !noTrayNotices().empty(); }));
    QMessageBox* notice = noTrayNotice();
    ASSERT_NE(notice, nullptr) << noTrayNotices().size() << " notices";
    EXPECT_TRUE(notice->isVisible());

    // Installing again after a removal does not say it again.
    controller->removeStatusItem();
    controller->installStatusItem();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(noTrayNotices(), std::vector<QMessageBox*>{notice});

    QPushButton* quit = nullptr;
    for (auto* button : notice->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Quit Wraithly")) quit = button;
    }
    ASSERT_NE(quit, nullptr);
    quit->click();
    loop.runUntilIdle();
    EXPECT_EQ(quitCalls, 1);
}

// Escape and the window manager's close button answer the notice as Keep
// Running does: it closes and the haunting goes on.
TEST_F(ControllerFixture, TheNoTrayNoticeClosesOnKeepRunningEscapeAndTheCloseButtonWithoutQuitting) {
    struct Case {
        const char* what;
        std::function<void(QMessageBox&, QPushButton& keep)> dismiss;
    };
    const Case cases[] = {
        {"Keep Running", [](QMessageBox&, QPushButton& keep) { keep.click(); }},
        {"Escape",
         [](QMessageBox& notice, QPushButton&) {
             // To the focused button, which passes it on to the notice.
             QWidget* target = notice.focusWidget() ? notice.focusWidget() : &notice;
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(target, &press);
             QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(target, &release);
         }},
        {"the window manager's close button",
         [](QMessageBox& notice, QPushButton&) {
             // What the platform delivers for WM_DELETE_WINDOW: a close
             // event to the notice's window.
             QCloseEvent request;
             QApplication::sendEvent(notice.windowHandle(), &request);
         }},
    };
    trayAvailable = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller = std::make_unique<StatusItemController>(menu, *store, options(20ms));
        controller->installStatusItem();
        ASSERT_TRUE(waitUntil([] { return noTrayNotice() && noTrayNotice()->isVisible(); }));
        QMessageBox* notice = noTrayNotice();
        ASSERT_NE(notice->windowHandle(), nullptr);
        QPushButton* keep = nullptr;
        for (auto* button : notice->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Keep Running")) keep = button;
        }
        ASSERT_NE(keep, nullptr);

        c.dismiss(*notice, *keep);
        EXPECT_TRUE(waitUntil([&] { return !notice->isVisible(); })) << "the notice stayed open";
        EXPECT_EQ(notice->clickedButton(), keep);
        loop.runUntilIdle();
        EXPECT_EQ(quitCalls, 0);
        // Said once: the closed notice is the one kept, and nothing new comes.
        controller->removeStatusItem();
        controller->installStatusItem();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_EQ(noTrayNotices(), std::vector<QMessageBox*>{notice});
        EXPECT_FALSE(notice->isVisible());
    }
}

TEST_F(ControllerFixture, ATrayThatIsThereInTimeIsNotMentioned) {
    controller = std::make_unique<StatusItemController>(menu, *store, options(20ms));
    controller->installStatusItem();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    test_support::runEventLoop(100ms);
    EXPECT_TRUE(noTrayNotices().empty());
}

}  // namespace
}  // namespace wraithly
