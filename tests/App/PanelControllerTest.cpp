/*
 * Tests the How-to-Play and About panel controllers on the application made by ensureApplication.
 * Each controller makes its dialog on the first show and reuses that same dialog on later shows. A
 * closed panel therefore comes back where it was moved, and no second top-level widget with its
 * name appears. The How-to-Play check box reads a Shared<bool> setting when shown and writes
 * through a QSettingsStore on a temporary INI file, which the tests read back with a separate
 * QSettings reader. NewTopLevels counts only widgets made after its snapshot, so panels left by
 * other tests are not counted.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include "App/Panels/AboutPanelController.hpp"
#include "App/Panels/HowToPlayPanelController.hpp"
#include "Clients/Live/QSettingsStore.hpp"
#include "Features/WraithlySettings.hpp"
#include "PanelTestSupport.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {
namespace {

// The top-level widgets made since it was constructed. Panels of the
// application's shared controllers, which other tests of this program show and
// which stay for the life of the process, are not among them.
class NewTopLevels {
public:
    // Snapshots the pointers of every top-level widget present now; named() skips these.
    NewTopLevels() {
        for (QWidget* widget : QApplication::topLevelWidgets()) before_.insert(widget);
    }

    // Counts current top-level widgets that have this object name and were absent at construction,
    // so a result of 1 means exactly one new panel.
    int named(const QString& identifier) const {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == identifier && !before_.contains(widget)) ++count;
        }
        return count;
    }

private:
    QSet<QWidget*> before_;
};

// Sends a Return press and release straight to the target, synchronously, without going through
// focus handling.
void pressReturn(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// A How-to-Play controller whose setting lives in a settings file of its own.
class HowToPlayController : public testing::Test {
protected:
    // Each test gets a fresh store on its own temporary settings file, so stored values never
    // carry over between tests.
    void SetUp() override {
        test_support::ensureApplication();
        ASSERT_TRUE(folder.isValid());
        store = std::make_shared<QSettingsStore>(settingsPath());
    }

    QString settingsPath() const { return folder.filePath(QStringLiteral("Wraithly.conf")); }
    Shared<bool> setting() const { return WraithlySettings::showHowToPlayAtLaunch(store); }
    // What the settings file holds, read by a reader of its own.
    QVariant storedValue() const {
        return QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("showHowToPlayAtLaunch"));
    }
    QCheckBox* box() const {
        return controller.window()->findChild<QCheckBox*>(QStringLiteral("wraithly.howToPlay.showAtLaunch"));
    }
    QPushButton* done() const {
        return controller.window()->findChild<QPushButton*>(QStringLiteral("wraithly.howToPlay.done"));
    }

    QTemporaryDir folder;
    std::shared_ptr<QSettingsStore> store;
    X11Connection connection;  // unused by panels on the offscreen platform
    // Declared after connection, so the connection it is given is already constructed.
    HowToPlayPanelController controller{connection};
};

TEST_F(HowToPlayController, BoxFollowsTheSettingAndWritesTheFileAtOnce) {
    controller.show(setting());
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_TRUE(box()->isChecked()) << "the setting defaults to true";
    EXPECT_FALSE(storedValue().isValid()) << "showing writes nothing";

    // One click must reach the file at once, with no sync call or event loop run in between.
    box()->click();
    EXPECT_FALSE(box()->isChecked());
    EXPECT_EQ(storedValue().toString(), QStringLiteral("false"));
    EXPECT_FALSE(setting().get());

    box()->click();
    EXPECT_EQ(storedValue().toString(), QStringLiteral("true"));
    EXPECT_TRUE(setting().get());
}

TEST_F(HowToPlayController, StoredFalseShowsAClearBoxAlsoOnALaterShow) {
    // Stored before the first show, so the box is built from false rather than the default true.
    setting().set(false);
    controller.show(setting());
    EXPECT_FALSE(box()->isChecked());
    controller.close();
    // Changed elsewhere while the panel was closed: the next show shows it.
    setting().set(true);
    controller.show(setting());
    EXPECT_TRUE(box()->isChecked());
}

TEST_F(HowToPlayController, ReturnAndDoneCloseThePanelAndKeepIt) {
    controller.show(setting());
    QDialog* panel = controller.window();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(done()->isDefault());

    // Return in the check box (which leaves the key alone) presses "Done".
    box()->setFocus();
    pressReturn(box());
    EXPECT_FALSE(panel->isVisible());
    // Closing only hides the dialog: the controller keeps the same pointer for the next show.
    EXPECT_EQ(controller.window(), panel);
    EXPECT_FALSE(storedValue().isValid()) << "Return leaves the setting alone";
    EXPECT_TRUE(box()->isChecked());

    controller.show(setting());
    EXPECT_TRUE(panel->isVisible());
    done()->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(controller.window(), panel);
}

TEST_F(HowToPlayController, ASecondShowMakesNoSecondPanel) {
    // Taken before the first show, so the panel this controller makes counts as new.
    const NewTopLevels made;
    controller.show(setting());
    QDialog* first = controller.window();
    controller.show(setting());
    EXPECT_EQ(controller.window(), first);
    EXPECT_EQ(made.named(QStringLiteral("wraithly.howToPlay.window")), 1);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(HowToPlayController, ClosedPanelComesBackWhereItWas) {
    controller.show(setting());
    QDialog* panel = controller.window();
    // Moved by (37, 23) from wherever it first appeared, so the check does not depend on where the
    // platform placed it.
    panel->move(panel->pos() + QPoint(37, 23));
    const QPoint place = panel->pos();
    controller.close();
    controller.show(setting());
    EXPECT_EQ(controller.window(), panel);
    EXPECT_EQ(panel->pos(), place);
}

TEST_F(HowToPlayController, ALaterShowKeepsTheSettingOfTheFirst) {
    controller.show(setting());
    controller.close();
    auto otherStore = std::make_shared<InMemorySettingsStore>();
    // The setting given on the first show stays bound: the click below writes to the file's store,
    // and this in-memory store receives nothing.
    controller.show(WraithlySettings::showHowToPlayAtLaunch(otherStore));
    box()->click();
    EXPECT_EQ(storedValue().toString(), QStringLiteral("false"));
    EXPECT_FALSE(otherStore->value("showHowToPlayAtLaunch").has_value());
}

TEST(AboutController, OnePanelBroughtBackWhereItWas) {
    test_support::ensureApplication();
    X11Connection connection;
    AboutPanelController controller(connection);
    EXPECT_EQ(controller.window(), nullptr);
    const NewTopLevels made;
    controller.show();
    QDialog* panel = controller.window();
    ASSERT_NE(panel, nullptr);
    controller.show();
    EXPECT_EQ(controller.window(), panel);
    EXPECT_EQ(made.named(QStringLiteral("wraithly.about.window")), 1);
    EXPECT_TRUE(panel->isVisible());

    panel->move(panel->pos() + QPoint(-41, 17));
    const QPoint place = panel->pos();
    // Closed through the dialog itself rather than the controller; show must still bring back the
    // same dialog at the same place.
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    controller.show();
    EXPECT_EQ(controller.window(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), place);
}

TEST(AboutController, ShowActivatesThePanelOnceTheLoopRuns) {
    test_support::ensureApplication();
    X11Connection connection;
    AboutPanelController controller(connection);
    controller.show();
    // Activation is only checked after one pass of the event loop, because show activates the
    // panel through the loop rather than at once.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), controller.window());
}

}  // namespace
}  // namespace wraithly
