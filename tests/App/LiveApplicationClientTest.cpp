// The live application and certificate clients on the offscreen platform:
// quit is a queued end of the event loop that no window can refuse and that
// nested loops do not hold up, and the panels are the controllers' own: a
// second show makes no second window. (openURL needs a real desktop: tests/Program.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "App/AppTestSupport.hpp"
#include "Support/EventLoop.hpp"
#include "App/Certificate/CertificateController.hpp"
#include "App/Panels/AboutPanelController.hpp"
#include "App/Panels/HowToPlayPanelController.hpp"
#include "App/Shell/LiveApplicationClient.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Features/WraithlySettings.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/Tasks.hpp"

namespace wraithly {
namespace {

using test_support::waitUntil;

Task<void> markDone(Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

struct ClientFixture : ::testing::Test {
    // The controllers of this test program, one of each as in the program.
    // Never destroyed: their windows must not be torn down after the
    // application object.
    static X11Connection& connection() {
        static auto* connection = new X11Connection;
        return *connection;
    }
    static AboutPanelController& aboutPanel() {
        static auto* controller = new AboutPanelController(connection());
        return *controller;
    }
    static HowToPlayPanelController& howToPlayPanel() {
        static auto* controller = new HowToPlayPanelController(connection());
        return *controller;
    }
    static CertificateController& certificate() {
        static auto* controller = new CertificateController;
        return *controller;
    }

    QtScheduler scheduler;
    ApplicationClient client = liveApplicationClient(scheduler, aboutPanel(), howToPlayPanel());

    void run(Task<void> task) {
        auto done = std::make_shared<bool>(false);
        test_support::start(scheduler, markDone(std::move(task), done));
        ASSERT_TRUE(waitUntil([&] { return *done; }));
    }
    // The one show-at-launch setting of this test program: the panel lives as
    // long as the program and keeps the setting it was first shown with.
    static Shared<bool>& showAtLaunch() {
        static Shared<bool> setting = WraithlySettings::showHowToPlayAtLaunch(settings());
        return setting;
    }
    static const std::shared_ptr<InMemorySettingsStore>& settings() {
        static auto store = std::make_shared<InMemorySettingsStore>();
        return store;
    }
    int windowsNamed(const char* name) {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String(name) && widget->isVisible()) ++count;
        }
        return count;
    }
};

TEST_F(ClientFixture, QuitEndsTheApplicationsEventLoopAfterTheCurrentEvent) {
    bool returnedFirst = false;
    QTimer::singleShot(0, [&] {
        test_support::start(scheduler, client.quit());
        // Queued: the endpoint has returned while the loop still runs.
        returnedFirst = true;
    });
    QTimer::singleShot(3000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(returnedFirst);
}

// A box that refuses to close, as the no-tray notice does: two buttons,
// neither of them the escape button.
std::unique_ptr<QMessageBox> boxWithoutEscape() {
    auto box = std::make_unique<QMessageBox>();
    box->setText(QStringLiteral("No escape"));
    box->addButton(QStringLiteral("Quit"), QMessageBox::DestructiveRole);
    box->setDefaultButton(box->addButton(QStringLiteral("Keep"), QMessageBox::AcceptRole));
    return box;
}

TEST_F(ClientFixture, QuitEndsTheEventLoopWhateverWindowIsOpen) {
    struct Case {
        const char* name;
        bool nestedLoop;  // the box runs its own event loop (exec), else it is only shown
    };
    for (const Case& c : {Case{"a box without escape button", false}, Case{"the same box in a nested loop", true}}) {
        SCOPED_TRACE(c.name);
        const auto box = boxWithoutEscape();
        bool nestedLoopReturned = false;
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            if (!c.nestedLoop) {
                box->show();
                return;
            }
            box->exec();
            nestedLoopReturned = true;
        });
        QTimer::singleShot(100, &context, [&] { test_support::start(scheduler, client.quit()); });
        // Ends a loop that the quit did not end, with another status.
        QTimer::singleShot(5000, &context, [] { QCoreApplication::exit(7); });
        int aboutToQuit = 0;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context, [&] { ++aboutToQuit; });

        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(aboutToQuit, 1);
        EXPECT_EQ(nestedLoopReturned, c.nestedLoop);
    }
}

TEST_F(ClientFixture, ASecondShowBringsBackTheSamePanel) {
    run(client.showAbout());
    QDialog* about = aboutPanel().window();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Wraithly"));
    run(client.showAbout());
    EXPECT_EQ(aboutPanel().window(), about);
    EXPECT_EQ(windowsNamed("wraithly.about.window"), 1);
    about->close();

    run(client.showHowToPlay(showAtLaunch()));
    run(client.showHowToPlay(showAtLaunch()));
    QDialog* howToPlay = howToPlayPanel().window();
    ASSERT_NE(howToPlay, nullptr);
    EXPECT_EQ(howToPlay->windowTitle(), QStringLiteral("How to Play Wraithly"));
    EXPECT_EQ(windowsNamed("wraithly.howToPlay.window"), 1);
    howToPlayPanel().close();
    EXPECT_FALSE(howToPlay->isVisible());
}

TEST_F(ClientFixture, TheShowAtLaunchCheckboxWritesTheSharedSetting) {
    // The game's state holds the same setting.
    WraithlyFeature::State state(showAtLaunch(), WraithlySettings::spawnFrequency(settings()));
    run(client.showHowToPlay(state.showHowToPlayAtLaunch));
    auto* checkbox =
        howToPlayPanel().window()->findChild<QCheckBox*>(QStringLiteral("wraithly.howToPlay.showAtLaunch"));
    ASSERT_NE(checkbox, nullptr);
    EXPECT_TRUE(checkbox->isChecked());
    checkbox->click();
    // Seen by the game's state and stored.
    EXPECT_FALSE(state.showHowToPlayAtLaunch.get());
    EXPECT_EQ(settings()->value("showHowToPlayAtLaunch"), std::optional<SettingValue>(false));
    howToPlayPanel().close();

    // Shown again, the box shows the stored value, whichever holder wrote it.
    showAtLaunch().set(true);
    run(client.showHowToPlay(state.showHowToPlayAtLaunch));
    EXPECT_TRUE(checkbox->isChecked());
    howToPlayPanel().close();
}

TEST_F(ClientFixture, PresentingAgainReplacesTheCertificateWindow) {
    CertificateClient certificates = liveCertificateClient(scheduler, certificate());
    run(certificates.present(ChallengeResult{2000, 3, 96, 1000, 0}));
    run(certificates.present(ChallengeResult{3000, 4, 128, 1000, 0}));
    EXPECT_EQ(windowsNamed("wraithly.certificate.window"), 1);
    ASSERT_NE(certificate().window(), nullptr);
    EXPECT_EQ(certificate().window()->windowTitle(), QStringLiteral("Wraithly Challenge Certificate"));
    certificate().window()->close();
}

}  // namespace
}  // namespace wraithly
