/*
 * Shows an update check's result as a modal message box chosen by outcome. A check the user did
 * not ask for speaks up only when a newer version exists.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

#include "Clients/Live/UpdatePrompt.hpp"

namespace wraithly {

void presentUpdateCheckResult(const UpdateCheckResult& result) {
    // A core-only application instance, or no instance, cannot show message boxes, so nothing
    // happens.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    switch (result.outcome) {
    case UpdateCheckOutcome::newerVersion: {
        QMessageBox box;
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Software Update"));
        box.setText(QStringLiteral("A new version of Wraithly is available!"));
        // With several arguments, arg fills %1 with the latest version and %2 with the current
        // one, in the order given.
        box.setInformativeText(QStringLiteral("Wraithly %1 is now available — you have %2. "
                                              "Would you like to open the download page?")
                                   .arg(result.latestVersion, result.currentVersion));
        QPushButton* open = box.addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        box.setDefaultButton(open);
        // exec blocks in a nested event loop until the box is dismissed; any outcome other than
        // the open button opens nothing.
        box.exec();
        if (box.clickedButton() == open) QDesktopServices::openUrl(result.downloadPage);
        return;
    }
    case UpdateCheckOutcome::current:
        // A scheduled check that finds the version current stays silent; only a requested check
        // confirms it.
        if (!result.userInitiated) return;
        QMessageBox::information(nullptr, QStringLiteral("Software Update"),
                                 QStringLiteral("You’re up to date!\n\nWraithly %1 is currently the newest version "
                                                "available.")
                                     .arg(result.currentVersion));
        return;
    case UpdateCheckOutcome::failed:
        // A failed scheduled check is likewise kept quiet.
        if (!result.userInitiated) return;
        QMessageBox::warning(nullptr, QStringLiteral("Software Update"),
                             QStringLiteral("Update Error!\n\nAn error occurred in retrieving update information. "
                                            "Please try again later."));
        return;
    }
}

}  // namespace wraithly
