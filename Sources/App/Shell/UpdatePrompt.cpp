/*
 * present turns an update-check result into a message box. A newer version always gets a box; an
 * up-to-date or failed check gets one only when the user asked. Every box goes through show, which
 * makes it non-modal and delete-on-close and records it as a QPointer in boxes_. Closed boxes
 * therefore read as null, and the destructor deletes only those still open. The download button's
 * action holds its own copies of the opener and the page.
 */
#include "App/Shell/UpdatePrompt.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace wraithly {

namespace {

const QString& title() {
    static const QString text = QStringLiteral("Software Update");
    return text;
}

}  // namespace

UpdatePrompt::UpdatePrompt(URLOpener openURL) : openURL_(std::move(openURL)) {
    // An empty opener is replaced here, so openURL_ is never empty when a box calls it.
    if (!openURL_) openURL_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

UpdatePrompt::~UpdatePrompt() {
    // A box that was already closed and deleted yields null here, and deleting null does nothing.
    for (const QPointer<QMessageBox>& box : boxes_) delete box.data();
}

void UpdatePrompt::present(const UpdateCheckResult& result) {
    // Message boxes are widgets and need a QApplication; with only a QCoreApplication, or with
    // none, the call returns without a box.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    switch (result.outcome) {
    case UpdateCheckOutcome::newerVersion: {
        auto* box = new QMessageBox;
        box->setIcon(QMessageBox::Information);
        box->setWindowTitle(title());
        box->setText(QStringLiteral("A new version of Wraithly is available!"));
        box->setInformativeText(QStringLiteral("Wraithly %1 is now available — you have %2. "
                                               "Would you like to open the download page?")
                                    .arg(result.latestVersion, result.currentVersion));
        QPushButton* open = box->addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        box->setDefaultButton(open);
        QObject::connect(box, &QMessageBox::buttonClicked, box,
                         [openURL = openURL_, open, page = result.downloadPage](QAbstractButton* clicked) {
                             if (clicked == open) openURL(page);
                         });
        show(box);
        return;
    }
    case UpdateCheckOutcome::current:
        if (!result.userInitiated) return;
        show(new QMessageBox(QMessageBox::Information, title(),
                             QStringLiteral("You’re up to date!\n\nWraithly %1 is currently the newest version "
                                            "available.")
                                 .arg(result.currentVersion),
                             QMessageBox::Ok));
        return;
    case UpdateCheckOutcome::failed:
        if (!result.userInitiated) return;
        show(new QMessageBox(QMessageBox::Warning, title(),
                             QStringLiteral("Update Error!\n\nAn error occurred in retrieving update information. "
                                            "Please try again later."),
                             QMessageBox::Ok));
        return;
    }
}

void UpdatePrompt::show(QMessageBox* box) {
    // Closing the box (any button, or the window's close) deletes it; the
    // list forgets it then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Dropping the null entries first keeps the list from growing with each box that is shown and
    // then closed.
    std::erase_if(boxes_, [](const QPointer<QMessageBox>& kept) { return kept.isNull(); });
    boxes_.emplace_back(box);
    box->show();
    box->raise();
    box->activateWindow();
}

}  // namespace wraithly
