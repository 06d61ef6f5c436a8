// The certificate window in the virtual desktop: run by CTest inside
// scripts/x11-session.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <variant>

#include "App/Certificate/CertificateController.hpp"
#include "App/Certificate/ChallengeCertificateRenderer.hpp"
#include "App/CertificateTestSupport.hpp"
#include "Support/X11Session.hpp"

using namespace wraithly;
using wraithly::test_support::halloween2026;
using wraithly::test_support::resultCompletedAt;

using wraithly::test_support::runEventLoop;

// Waits as the program's event loop would: objects whose deletion was
// deferred are deleted between looks, since no outer event loop runs here.
template <typename Condition>
bool waitDeletingLater(Condition condition) {
    return wraithly::test_support::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return condition();
    });
}

namespace {

const QString windowTitle = QStringLiteral("Wraithly Challenge Certificate");

class CertificateWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt's own file dialog, whatever desktop the test runs in.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        wraithly::test_support::ensureApplication();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void TearDown() override {
        // Close whatever a test left open, so the next one starts clean.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget)) box->close();
        }
        if (CertificateWindow* window = controller().window()) {
            for (auto* dialog : window->findChildren<QDialog*>()) dialog->close();
            for (auto* menu : window->findChildren<QMenu*>()) menu->close();
            window->close();
        }
        runEventLoop(std::chrono::milliseconds(50));
    }

    // One controller for the whole test program, as the program has one.
    // Never destroyed: its windows must not be torn down after the
    // application object.
    static CertificateController& controller() {
        static auto* certificate = new CertificateController;
        return *certificate;
    }

    // Presents the result and waits until its window is on screen.
    static CertificateWindow* present(const ChallengeResult& result) {
        controller().present(result);
        CertificateWindow* window = controller().window();
        EXPECT_TRUE(window &&
                    waitDeletingLater([&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
        return window;
    }

    // The PNG bytes the window shows, saves and shares: its result's
    // certificate rendered as the controller renders it, in the default
    // locale and the system's time zone (the same result gives the same bytes).
    static QByteArray shownPNG(const CertificateWindow* window) {
        const auto rendered =
            ChallengeCertificateRenderer::pngData(window->result(), QLocale(), QTimeZone::systemTimeZone());
        const auto* png = std::get_if<QByteArray>(&rendered);
        EXPECT_NE(png, nullptr) << "the certificate could not be rendered";
        return png ? *png : QByteArray();
    }

    // Presses Share, as the user does, and waits for its menu.
    static QMenu* openShareMenu(CertificateWindow* window) {
        window->findChild<QPushButton*>(QStringLiteral("wraithly.certificate.share"))->click();
        QMenu* menu = nullptr;
        waitDeletingLater([&] {
            for (auto* candidate : window->findChildren<QMenu*>()) {
                if (candidate->isVisible()) menu = candidate;
            }
            return menu != nullptr;
        });
        return menu;
    }

    // The visible X windows titled like the certificate window.
    static std::vector<std::string> mappedCertificateWindows() {
        std::istringstream lines(wraithly::test_support::capture(
            {"xdotool", "search", "--onlyvisible", "--name", "^Wraithly Challenge Certificate$"}));
        std::vector<std::string> found;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty()) found.push_back(line);
        }
        return found;
    }

    // Presses Save and waits for the file dialog.
    static QFileDialog* openSaveDialog(CertificateWindow* window) {
        window->findChild<QPushButton*>(QStringLiteral("wraithly.certificate.save"))->click();
        QFileDialog* dialog = nullptr;
        waitDeletingLater([&] {
            for (auto* candidate : window->findChildren<QFileDialog*>()) {
                if (candidate->isVisible()) dialog = candidate;
            }
            return dialog != nullptr;
        });
        return dialog;
    }

    // Saves through the file dialog under the typed name.
    static void saveAs(CertificateWindow* window, const QString& typed) {
        QFileDialog* dialog = openSaveDialog(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        dialog->selectFile(typed);
        // The dialog's own Save button.
        auto* box = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        box->button(QDialogButtonBox::Save)->click();
        runEventLoop(std::chrono::milliseconds(100));
    }

    // The replace question shown on the window, if any.
    static QMessageBox* replaceQuestion(CertificateWindow* window) {
        QMessageBox* question = nullptr;
        waitDeletingLater([&] {
            for (auto* box : window->findChildren<QMessageBox*>()) {
                if (box->isVisible() && box->findChild<QPushButton*>(QStringLiteral("wraithly.certificate.replace")))
                    question = box;
            }
            return question != nullptr;
        });
        return question;
    }

    // The visible alert, once it is shown.
    static QMessageBox* shownAlert() {
        QMessageBox* alert = nullptr;
        waitDeletingLater([&] {
            alert = controller().alert();
            return alert && alert->isVisible();
        });
        return alert && alert->isVisible() ? alert : nullptr;
    }

    // The system's own words for an errno value.
    static QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

    // A failed save says that the file was not saved and where, with a real
    // reason in place of advice to show the certificate again.
    static void expectSaveFailureText(const QMessageBox* alert, const QString& path) {
        const std::string text = alert->informativeText().toStdString();
        EXPECT_TRUE(alert->informativeText().contains("could not save")) << text;
        EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("\u201C%1\u201D").arg(path))) << text;
        EXPECT_FALSE(alert->informativeText().contains("Try Show Last Certificate again")) << text;
        EXPECT_FALSE(alert->informativeText().contains("Unknown error")) << text;
    }

    // The names in a folder, sorted and joined by spaces.
    static std::string names(const QString& folder, QDir::Filters filters) {
        return QDir(folder).entryList(filters | QDir::NoDotAndDotDot, QDir::Name).join(' ').toStdString();
    }

    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(CertificateWindowTest, TwoPresentationsLeaveOneFloatingFixedWindowWithTheSecondResult) {
    const ChallengeResult first = resultCompletedAt(halloween2026, 600, 64);
    const ChallengeResult second = resultCompletedAt(halloween2026 + 60, 900, 96);
    QPointer<CertificateWindow> firstWindow = present(first);
    ASSERT_TRUE(firstWindow);
    CertificateWindow* secondWindow = present(second);
    ASSERT_NE(secondWindow, nullptr);

    EXPECT_EQ(secondWindow->result(), second);
    EXPECT_TRUE(waitDeletingLater([&] { return firstWindow.isNull(); })) << "the first window was not released";
    EXPECT_TRUE(waitDeletingLater([] { return mappedCertificateWindows().size() == 1; }))
        << mappedCertificateWindows().size() << " certificate windows mapped";

    // 548 wide: the 500-point preview with 24-point margins; not resizable.
    EXPECT_EQ(secondWindow->width(), 548);
    EXPECT_EQ(secondWindow->minimumSize(), secondWindow->maximumSize());
    EXPECT_TRUE(secondWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(secondWindow->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const std::string state =
        wraithly::test_support::capture({"xprop", "-id", std::to_string(secondWindow->winId()), "_NET_WM_STATE"});
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
    // The window manager offers neither resizing nor maximizing.
    const std::string actions = wraithly::test_support::capture(
        {"xprop", "-id", std::to_string(secondWindow->winId()), "_NET_WM_ALLOWED_ACTIONS"});
    EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;

    auto* preview = secondWindow->findChild<QLabel*>(QStringLiteral("wraithly.certificate.preview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->size(), QSize(500, 500));
    EXPECT_EQ(preview->accessibleName().toStdString(), "Wraithly challenge certificate, 1.50 points");
}

TEST_F(CertificateWindowTest, AControllerTakesItsWindowsWithItIncludingOneItReplaced) {
    // The program's controller is destroyed when it quits, before the
    // application: a window left behind would outlive both.
    QPointer<CertificateWindow> first, second;
    {
        CertificateController controller;
        controller.present(resultCompletedAt(halloween2026, 600, 64));
        first = controller.window();
        controller.present(resultCompletedAt(halloween2026 + 60, 900, 96));
        second = controller.window();
        ASSERT_TRUE(first && second) << "the replaced window waits for the event loop";
        ASSERT_NE(first.data(), second.data());
    }
    EXPECT_TRUE(first.isNull()) << "the replaced window was left behind";
    EXPECT_TRUE(second.isNull()) << "the current window was left behind";
}

TEST_F(CertificateWindowTest, ReturnPressesDoneEvenWithTheFocusOnAnotherButton) {
    CertificateWindow* window = present(resultCompletedAt(halloween2026));
    ASSERT_NE(window, nullptr);
    window->findChild<QPushButton*>(QStringLiteral("wraithly.certificate.save"))->setFocus();
    const std::string id = std::to_string(window->winId());
    wraithly::test_support::run({"xdotool", "windowactivate", "--sync", id});
    ASSERT_TRUE(waitDeletingLater([&] { return window->isActiveWindow(); }));
    wraithly::test_support::run({"xdotool", "key", "--window", id, "Return"});

    EXPECT_TRUE(waitDeletingLater([&] { return !window->isVisible(); })) << "Return did not close the window";
    EXPECT_EQ(window->findChild<QFileDialog*>(), nullptr) << "Return pressed Save";
    EXPECT_TRUE(waitDeletingLater([] { return mappedCertificateWindows().empty(); }));
    // Done keeps the window for the next presentation to replace.
    EXPECT_EQ(controller().window(), window);
}

TEST_F(CertificateWindowTest, SaveWritesTheShownBytesAndEnforcesThePNGName) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CertificateWindow* window = present(resultCompletedAt(halloween2026));
    ASSERT_NE(window, nullptr);
    const QByteArray png = shownPNG(window);

    // The suggested name is preset in the dialog.
    QFileDialog* dialog = openSaveDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith(window->suggestedFileName()));
    dialog->reject();

    struct Case {
        QString typed;
        QString written;
    };
    const Case cases[] = {
        {"plain", "plain.png"},
        {"photo.jpg", "photo.jpg.png"},
        {"dotted.", "dotted..png"},
        {"upper.PNG", "upper.PNG"},
    };
    for (const Case& c : cases) {
        saveAs(window, folder.filePath(c.typed));
        EXPECT_EQ(contents(folder.filePath(c.written)), png) << c.typed.toStdString();
    }
    // Nothing else was left in the folder (no temporary files, no unsuffixed names).
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
    EXPECT_EQ(controller().alert(), nullptr);
}

TEST_F(CertificateWindowTest, AnExistingFileIsReplacedAtomicallyOnlyAfterTheQuestion) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath("cert.png");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the earlier certificate");
    }
    struct stat before {};
    ASSERT_EQ(stat(target.toLocal8Bit().constData(), &before), 0);

    CertificateWindow* window = present(resultCompletedAt(halloween2026));
    ASSERT_NE(window, nullptr);
    const QByteArray png = shownPNG(window);

    // Typing "cert" lands on the existing cert.png: the question comes first.
    saveAs(window, folder.filePath("cert"));
    QMessageBox* question = replaceQuestion(window);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    EXPECT_EQ(contents(target), "the earlier certificate");
    question->defaultButton()->click();  // Cancel
    runEventLoop(std::chrono::milliseconds(100));
    EXPECT_EQ(contents(target), "the earlier certificate");

    saveAs(window, folder.filePath("cert"));
    question = replaceQuestion(window);
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton*>(QStringLiteral("wraithly.certificate.replace"))->click();
    EXPECT_TRUE(waitDeletingLater([&] { return contents(target) == png; }));

    // A new file renamed into place, not the old one overwritten.
    struct stat after {};
    ASSERT_EQ(stat(target.toLocal8Bit().constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"cert.png"});
}

TEST_F(CertificateWindowTest, AFolderThatCannotBeWrittenShowsTheAlertOnTheWindowAndLeavesNoFile) {
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    QString folder = temporary.path();
    ASSERT_EQ(chmod(folder.toLocal8Bit().constData(), 0555), 0);
    // The superuser writes anywhere on an ordinary file system; /proc takes
    // no new files from anyone (and this small folder of it lists quickly in
    // the file dialog, where /proc itself would block on /proc/kmsg).
    if (access(folder.toLocal8Bit().constData(), W_OK) == 0) folder = QStringLiteral("/proc/self/fdinfo");

    CertificateWindow* window = present(resultCompletedAt(halloween2026));
    ASSERT_NE(window, nullptr);
    saveAs(window, folder + "/certificate");

    QMessageBox* alert = nullptr;
    ASSERT_TRUE(waitDeletingLater([&] {
        alert = controller().alert();
        return alert && alert->isVisible();
    }));
    EXPECT_EQ(alert->parentWidget(), window);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->text(), "Certificate Unavailable");
    expectSaveFailureText(alert, folder + "/certificate.png");
    if (folder == temporary.path()) {
        EXPECT_TRUE(alert->informativeText().endsWith(systemReason(EACCES))) << alert->informativeText().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "/certificate.png"));
    if (folder == temporary.path()) {
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    EXPECT_TRUE(window->isVisible());

    alert->buttons().value(0)->click();
    EXPECT_TRUE(waitDeletingLater([] { return controller().alert() == nullptr; }));
    chmod(temporary.path().toLocal8Bit().constData(), 0700);
}

// Failures that stop the superuser as well as anyone else.
TEST_F(CertificateWindowTest, AFailedSaveSaysWhereAndWhyAndLeavesNoFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        QFile regular(folder.filePath("regular"));
        ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* what;
        QString typed;
        QString target;
        int error;
        // Bytes a file may hold while saving; 0 for no limit.
        rlim_t fileSizeLimit = 0;
    };
    const Case cases[] = {
        {"a folder that is a file", folder.filePath("regular/certificate"), folder.filePath("regular/certificate.png"),
         ENOTDIR},
        {"a missing folder", folder.filePath("missing/certificate"), folder.filePath("missing/certificate.png"),
         ENOENT},
        // Like a full disk: the write stops part way.
        {"a file too large to write", folder.filePath("large"), folder.filePath("large.png"), EFBIG, 4096},
    };

    CertificateWindow* window = present(resultCompletedAt(halloween2026));
    ASSERT_NE(window, nullptr);
    const QByteArray png = shownPNG(window);
    ASSERT_GT(png.size(), 4096);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rlimit limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit unlimited = limit;
        sighandler_t oldHandler = SIG_DFL;
        if (c.fileSizeLimit > 0) {
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            limit.rlim_cur = c.fileSizeLimit;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        saveAs(window, c.typed);
        if (c.fileSizeLimit > 0) {
            setrlimit(RLIMIT_FSIZE, &unlimited);
            std::signal(SIGXFSZ, oldHandler);
        }

        QMessageBox* alert = shownAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->parentWidget(), window);
        EXPECT_EQ(alert->text(), "Certificate Unavailable");
        expectSaveFailureText(alert, c.target);
        EXPECT_TRUE(alert->informativeText().endsWith(systemReason(c.error))) << alert->informativeText().toStdString();
        // Nothing written: no certificate, no part of one, no temporary file.
        EXPECT_EQ(names(folder.path(), QDir::Files | QDir::Hidden), "regular");
        EXPECT_TRUE(window->isVisible());
        alert->buttons().value(0)->click();
        EXPECT_TRUE(waitDeletingLater([] { return controller().alert() == nullptr; }));
    }
}

// A symbolic link at the chosen name is an existing file: replacing it is
// asked first. A link that points nowhere is replaced by the certificate
// itself, so that nothing is written into another folder; a link to a file
// keeps pointing at that file, which takes the certificate.
TEST_F(CertificateWindowTest, ASymbolicLinkAtTheChosenNameIsReplacedOnlyAfterTheQuestion) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir("elsewhere"));
    struct Case {
        const char* what;
        bool targetExists;
        bool staysALink;
    };
    const Case cases[] = {
        {"a link that points nowhere", false, false},
        {"a link to a file", true, true},
    };

    CertificateWindow* window = present(resultCompletedAt(halloween2026));
    ASSERT_NE(window, nullptr);
    const QByteArray png = shownPNG(window);
    const QString link = folder.filePath("cert.png");
    const QString target = folder.filePath("elsewhere/target.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(link);
        QFile::remove(target);
        if (c.targetExists) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the earlier certificate");
        }
        // A relative link, as `ln -s` makes them.
        ASSERT_EQ(symlink("elsewhere/target.png", link.toLocal8Bit().constData()), 0);

        saveAs(window, folder.filePath("cert"));
        QMessageBox* question = replaceQuestion(window);
        ASSERT_NE(question, nullptr) << "written without asking";
        question->defaultButton()->click();  // Cancel
        runEventLoop(std::chrono::milliseconds(100));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo::exists(target), c.targetExists);

        saveAs(window, folder.filePath("cert"));
        question = replaceQuestion(window);
        ASSERT_NE(question, nullptr);
        question->findChild<QPushButton*>(QStringLiteral("wraithly.certificate.replace"))->click();
        EXPECT_TRUE(waitDeletingLater([&] { return contents(link) == png; }));
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.staysALink);
        if (c.targetExists) {
            EXPECT_EQ(contents(target), png);
        } else {
            EXPECT_EQ(names(folder.filePath("elsewhere"), QDir::AllEntries | QDir::Hidden), "");
        }
        // No temporary files left beside the certificate.
        EXPECT_EQ(names(folder.path(), QDir::Files | QDir::System | QDir::Hidden), "cert.png");
        EXPECT_EQ(controller().alert(), nullptr);
    }
}

// Names near the file system's limit of 255 bytes a name. The certificate is
// written under a short name beside the file it replaces and renamed into
// place, so any name the limit allows is saved: new, over a file, over a
// link that points nowhere, or through a link to a file; a name past the
// limit is refused with the system's reason and leaves nothing behind. A
// replaced file keeps its permissions; a new one gets those of any new file.
TEST_F(CertificateWindowTest, NamesUpToTheByteLimitAreSavedAndLongerOnesRefusedWithNothingLeft) {
    enum class Before { nothing, file, linkToNowhere, linkToFile };
    struct Case {
        const char* what;
        // Typed into the file dialog.
        QString typed;
        // The name the certificate goes to, ".png" added when missing.
        QString chosen;
        qsizetype chosenBytes;
        Before before;
        bool saved;
    };
    const QString eAcute = QStringLiteral("\u00E9");
    const Case cases[] = {
        {"replacing a file of a 250-byte name", QString(246, 'a') + ".png", QString(246, 'a') + ".png", 250,
         Before::file, true},
        {"replacing a link of a 250-byte name that points nowhere", QString(246, 'b') + ".png",
         QString(246, 'b') + ".png", 250, Before::linkToNowhere, true},
        // The link names a file of the same 250-byte name in another folder.
        {"replacing the file a link of a 250-byte name points at", QString(246, 'f') + ".png",
         QString(246, 'f') + ".png", 250, Before::linkToFile, true},
        {"a new 255-byte name", QString(251, 'c') + ".png", QString(251, 'c') + ".png", 255, Before::nothing, true},
        {"a new name that the added \".png\" takes to 256 bytes", QString(248, 'd') + ".jpg",
         QString(248, 'd') + ".jpg.png", 256, Before::nothing, false},
        // 130 letters, but 256 bytes in the file system's encoding.
        {"a new name of 256 bytes in two-byte letters", eAcute.repeated(126) + ".png", eAcute.repeated(126) + ".png",
         256, Before::nothing, false},
    };
    const mode_t mask = umask(0);
    umask(mask);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CertificateWindow* window = present(resultCompletedAt(halloween2026));
    ASSERT_NE(window, nullptr);
    const QByteArray png = shownPNG(window);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(QFile::encodeName(c.chosen).size(), c.chosenBytes);
        const QString dir = folder.filePath(QString::number(++row));
        ASSERT_TRUE(QDir().mkpath(dir + "/elsewhere"));
        const QString chosen = dir + "/" + c.chosen;
        const QString linked = dir + "/elsewhere/" + c.chosen;
        ino_t earlierInode = 0;
        if (c.before == Before::file || c.before == Before::linkToFile) {
            QFile earlier(c.before == Before::file ? chosen : linked);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("the earlier certificate");
            earlier.close();
            ASSERT_EQ(chmod(QFile::encodeName(earlier.fileName()).constData(), 0640), 0);
            struct stat status {};
            ASSERT_EQ(stat(QFile::encodeName(earlier.fileName()).constData(), &status), 0);
            earlierInode = status.st_ino;
        }
        if (c.before == Before::linkToNowhere) {
            ASSERT_EQ(symlink("elsewhere/target.png", QFile::encodeName(chosen).constData()), 0);
        } else if (c.before == Before::linkToFile) {
            ASSERT_EQ(
                symlink(QFile::encodeName("elsewhere/" + c.chosen).constData(), QFile::encodeName(chosen).constData()),
                0);
        }

        saveAs(window, dir + "/" + c.typed);
        if (c.before != Before::nothing) {
            QMessageBox* question = replaceQuestion(window);
            ASSERT_NE(question, nullptr);
            question->findChild<QPushButton*>(QStringLiteral("wraithly.certificate.replace"))->click();
        }

        if (c.saved) {
            EXPECT_TRUE(waitDeletingLater([&] { return contents(chosen) == png; }));
            EXPECT_EQ(QFileInfo(chosen).isSymLink(), c.before == Before::linkToFile);
            // Through the link, its file.
            struct stat status {};
            EXPECT_EQ(stat(QFile::encodeName(chosen).constData(), &status), 0);
            const bool replacedAFile = c.before == Before::file || c.before == Before::linkToFile;
            const mode_t expectedMode = replacedAFile ? 0640 : 0666 & ~mask;
            EXPECT_EQ(status.st_mode & 07777, expectedMode);
            if (replacedAFile) {
                EXPECT_NE(status.st_ino, earlierInode) << "overwritten in place";
            }
            if (QMessageBox* alert = controller().alert()) {
                ADD_FAILURE() << "failed: " << alert->informativeText().toStdString();
                alert->buttons().value(0)->click();
                EXPECT_TRUE(waitDeletingLater([] { return controller().alert() == nullptr; }));
            }
        } else {
            QMessageBox* alert = shownAlert();
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->text(), "Certificate Unavailable");
            expectSaveFailureText(alert, chosen);
            EXPECT_TRUE(alert->informativeText().endsWith(systemReason(ENAMETOOLONG)))
                << alert->informativeText().toStdString();
            alert->buttons().value(0)->click();
            EXPECT_TRUE(waitDeletingLater([] { return controller().alert() == nullptr; }));
        }
        // Nothing beside the certificate: no staging file, and nothing made
        // through a link that points nowhere.
        EXPECT_EQ(names(dir, QDir::Files | QDir::System | QDir::Hidden), c.saved ? c.chosen.toStdString() : "");
        EXPECT_EQ(names(dir + "/elsewhere", QDir::AllEntries | QDir::System | QDir::Hidden),
                  c.before == Before::linkToFile ? c.chosen.toStdString() : "");
    }
}

TEST_F(CertificateWindowTest, WithoutAVisibleWindowTheAlertStandsAloneAndOKClosesIt) {
    CertificateWindow* window = present(resultCompletedAt(halloween2026));
    ASSERT_NE(window, nullptr);
    window->findChild<QPushButton*>(QStringLiteral("wraithly.certificate.done"))->click();
    ASSERT_TRUE(waitDeletingLater([&] { return !window->isVisible(); }));

    controller().showUnavailableAlert(QStringLiteral("The disk is on fire."));
    QPointer<QMessageBox> alert = controller().alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->parentWidget(), nullptr);
    EXPECT_EQ(alert->windowModality(), Qt::NonModal);
    EXPECT_TRUE(waitDeletingLater([&] { return alert->isVisible(); }));
    EXPECT_TRUE(alert->informativeText().endsWith("\n\nThe disk is on fire."));

    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().value(0)->text(), "OK");
    alert->buttons().value(0)->click();
    EXPECT_TRUE(waitDeletingLater([&] { return alert.isNull(); })) << "OK left the alert open";
    EXPECT_EQ(controller().alert(), nullptr);
}

TEST_F(CertificateWindowTest, CopyImagePutsTheExactPNGOnTheClipboard) {
    CertificateWindow* window = present(resultCompletedAt(halloween2026));
    ASSERT_NE(window, nullptr);
    const QByteArray png = shownPNG(window);
    QMenu* share = openShareMenu(window);
    ASSERT_NE(share, nullptr) << "Share opened no menu";
    ASSERT_EQ(share->actions().size(), 2);
    EXPECT_EQ(share->actions().value(0)->text(), "Copy Image");
    EXPECT_EQ(share->actions().value(1)->text(), "Open in Image Viewer");

    share->actions().value(0)->trigger();
    EXPECT_TRUE(waitDeletingLater([&] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->data(QStringLiteral("image/png")) == png;
    }));
}

TEST_F(CertificateWindowTest, OpenInImageViewerHandsAPrivateCopyToTheDesktop) {
    // A stand-in opener first on PATH records what it is given.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString record = bin.filePath("opened");
    {
        QFile opener(bin.filePath("xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(("#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n").toLocal8Bit());
    }
    QFile::setPermissions(bin.filePath("xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + oldPath);

    CertificateWindow* window = present(resultCompletedAt(halloween2026));
    ASSERT_NE(window, nullptr);
    const QByteArray png = shownPNG(window);
    QMenu* share = openShareMenu(window);
    ASSERT_NE(share, nullptr) << "Share opened no menu";
    share->actions().value(1)->trigger();
    const bool opened = waitDeletingLater([&] { return QFileInfo::exists(record) && QFileInfo(record).size() > 0; });
    qputenv("PATH", oldPath);
    ASSERT_TRUE(opened);

    const QString url = QString::fromLocal8Bit(contents(record));
    const QString path = QUrl(url).isLocalFile() ? QUrl(url).toLocalFile() : url;
    EXPECT_EQ(QFileInfo(path).fileName(), window->suggestedFileName());
    EXPECT_EQ(contents(path), png);
    EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    EXPECT_EQ(controller().alert(), nullptr);
}

}  // namespace
