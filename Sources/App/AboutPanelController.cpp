/*
 * Builds the About dialog once, on its first show, with the name and the version and build read
 * from the main bundle's info strings. Every later call only shows, raises and activates that same
 * dialog.
 */
#include "App/AboutPanelController.hpp"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "Beaconry/MainBundle.hpp"

namespace wraithly {

AboutPanelController& AboutPanelController::shared() {
    static AboutPanelController controller;
    return controller;
}

void AboutPanelController::show() {
    // The dialog has no parent and is never deleted, so later calls reuse it and a missing info
    // string shows as empty text.
    if (!window_) {
        window_ = new QDialog();
        window_->setObjectName(QStringLiteral("wraithly.about.window"));
        window_->setWindowTitle(QStringLiteral("About Wraithly"));
        auto* layout = new QVBoxLayout(window_);
        const QString version =
            beaconry::MainBundle::infoString(QStringLiteral("CFBundleShortVersionString")).value_or(QString());
        const QString build = beaconry::MainBundle::infoString(QStringLiteral("CFBundleVersion")).value_or(QString());
        layout->addWidget(new QLabel(QStringLiteral("<b>Wraithly</b>"), window_));
        layout->addWidget(new QLabel(QStringLiteral("Version %1 (%2)").arg(version, build), window_));
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace wraithly
