// The update prompt on the offscreen platform: which result gets a box and
// what it says, that presenting returns while the box stays on screen (no
// event loop of its own), what its buttons do, and that the prompt takes its
// boxes with it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <vector>

#include "App/AppTestSupport.hpp"
#include "App/Shell/UpdatePrompt.hpp"
#include "Support/EventLoop.hpp"
#include "Support/TopLevelWidgets.hpp"

namespace wraithly {
namespace {

using test_support::waitUntil;

// Builds a check result for one outcome; the installed version is always 1.0.0.
UpdateCheckResult resultOf(UpdateCheckOutcome outcome, bool userInitiated) {
    UpdateCheckResult result;
    result.outcome = outcome;
    result.userInitiated = userInitiated;
    result.currentVersion = QStringLiteral("1.0.0");
    // A failed check has no latest version, and only a newer version carries a download page,
    // which is the address the Open Download Page button is expected to open.
    if (outcome != UpdateCheckOutcome::failed) result.latestVersion = QStringLiteral("1.2.0");
    if (outcome == UpdateCheckOutcome::newerVersion) {
        result.downloadPage = QUrl(QStringLiteral("https://wraithly.invalid/download"));
    }
    return result;
}

// The prompt's boxes on screen, found as the user sees them: message boxes
// titled "Software Update".
std::vector<QMessageBox*> openBoxes() {
    return test_support::visibleMessageBoxesTitled(QStringLiteral("Software Update"));
}

// Finds a button by its visible text, or returns null so the caller can assert it exists.
QAbstractButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// Each test gets a new prompt whose open-page callback records the requested addresses.
struct UpdatePromptTest : ::testing::Test {
    std::shared_ptr<std::vector<QUrl>> opened = std::make_shared<std::vector<QUrl>>();
    // The capture copies the shared vector, so the callback and the tests write to and read from
    // the same list; opened is declared first so it is already set when the prompt is built.
    UpdatePrompt prompt{[opened = opened](const QUrl& url) { opened->push_back(url); }};

    void TearDown() override {
        // Leftover boxes are closed so the next test counts from zero.
        for (QMessageBox* box : openBoxes()) box->close();
    }
};

TEST_F(UpdatePromptTest, EachResultGetsItsBoxOrNone) {
    struct Case {
        const char* name;
        UpdateCheckOutcome outcome;
        bool userInitiated;
        // None: no box.
        const char* text;
        QMessageBox::Icon icon;
        const char* informativeText;
    };
    const Case cases[] = {
        {"newer, scheduled", UpdateCheckOutcome::newerVersion, false, "A new version of Wraithly is available!",
         QMessageBox::Information,
         "Wraithly 1.2.0 is now available — you have 1.0.0. Would you like to open the download page?"},
        {"newer, asked", UpdateCheckOutcome::newerVersion, true, "A new version of Wraithly is available!",
         QMessageBox::Information,
         "Wraithly 1.2.0 is now available — you have 1.0.0. Would you like to open the download page?"},
        {"current, asked", UpdateCheckOutcome::current, true,
         "You’re up to date!\n\nWraithly 1.0.0 is currently the newest version available.", QMessageBox::Information,
         ""},
        {"failed, asked", UpdateCheckOutcome::failed, true,
         "Update Error!\n\nAn error occurred in retrieving update information. Please try again later.",
         QMessageBox::Warning, ""},
        {"current, scheduled", UpdateCheckOutcome::current, false, nullptr, QMessageBox::NoIcon, ""},
        {"failed, scheduled", UpdateCheckOutcome::failed, false, nullptr, QMessageBox::NoIcon, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.present(resultOf(c.outcome, c.userInitiated));
        const std::vector<QMessageBox*> boxes = openBoxes();
        if (!c.text) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        QMessageBox* box = boxes.front();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Software Update"));
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(box->informativeText(), QString::fromUtf8(c.informativeText));
        EXPECT_EQ(box->icon(), c.icon);
        // The box must be non-modal so the rest of the application keeps working while it is open.
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        box->close();
        // Waits for the box to go before the next case, since the next case counts open boxes.
        EXPECT_TRUE(waitUntil([&] { return openBoxes().empty(); }));
    }
}

TEST_F(UpdatePromptTest, PresentingReturnsWhileTheBoxStaysOnScreen) {
    const UpdateCheckResult results[] = {resultOf(UpdateCheckOutcome::newerVersion, false),
                                         resultOf(UpdateCheckOutcome::failed, true)};
    for (const UpdateCheckResult& result : results) {
        bool returned = false;
        bool boxSeenBeforeReturn = false;
        QObject context;
        // Runs only inside an event loop of the prompt's own, before present
        // returns; hiding the box ends such a loop, so that the test goes on.
        QTimer::singleShot(0, &context, [&] {
            if (returned) return;
            boxSeenBeforeReturn = true;
            for (QMessageBox* box : openBoxes()) box->hide();
        });
        prompt.present(result);
        returned = true;
        EXPECT_FALSE(boxSeenBeforeReturn) << "the box ran an event loop of its own";
        ASSERT_EQ(openBoxes().size(), 1u);
        // The event loop runs on with the box open, and the box stays.
        QCoreApplication::processEvents();
        EXPECT_EQ(openBoxes().size(), 1u);
        // The box is closed and the test waits until it is gone, so the next result starts with
        // none open.
        openBoxes().front()->close();
        ASSERT_TRUE(waitUntil([&] { return openBoxes().empty(); }));
    }
}

TEST_F(UpdatePromptTest, OnlyOpenDownloadPageOpensThePageAndEitherButtonTakesTheBoxAway) {
    struct Case {
        const char* button;
        bool opens;
    };
    for (const Case& c : {Case{"Open Download Page", true}, Case{"Later", false}}) {
        SCOPED_TRACE(c.button);
        opened->clear();
        prompt.present(resultOf(UpdateCheckOutcome::newerVersion, false));
        ASSERT_EQ(openBoxes().size(), 1u);
        // The guard turns null once the box is destroyed, which is how the test sees the box go
        // away.
        QPointer<QMessageBox> box = openBoxes().front();
        QAbstractButton* button = buttonNamed(box, QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(waitUntil([&] {
            // Delivers pending deferred deletions so a deletion posted by the box takes effect and
            // the guard can turn null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return box.isNull();
        }));
        EXPECT_TRUE(openBoxes().empty());
        if (c.opens) {
            EXPECT_EQ(*opened, std::vector<QUrl>{QUrl(QStringLiteral("https://wraithly.invalid/download"))});
        } else {
            EXPECT_TRUE(opened->empty());
        }
    }
}

// The prompt here has no open-page callback; only the boxes and their lifetime are checked.
TEST(UpdatePrompt, EveryResultGetsItsOwnBoxAndThePromptTakesThemAway) {
    QPointer<QMessageBox> first;
    QPointer<QMessageBox> second;
    {
        UpdatePrompt prompt;
        prompt.present(resultOf(UpdateCheckOutcome::failed, true));
        // Presenting again while a box is open adds a second box instead of replacing the first.
        prompt.present(resultOf(UpdateCheckOutcome::current, true));
        const std::vector<QMessageBox*> boxes = openBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        // One box each, whichever order the application lists them in.
        for (QMessageBox* box : boxes) {
            if (box->text().startsWith(QStringLiteral("Update Error!"))) first = box;
            if (box->text().startsWith(QStringLiteral("You’re up to date!"))) second = box;
        }
        ASSERT_TRUE(first) << "no box for the failed check";
        ASSERT_TRUE(second) << "no box for the current version";
    }
    // Leaving the scope destroys the prompt, and both guards read null, so the boxes went with it.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

}  // namespace
}  // namespace wraithly
